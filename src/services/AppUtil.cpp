// The window is measured once, when the first screen asks for the metrics.
#include "services/AppUtil.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

using namespace kovrat;

float AppUtil::widthScreen = 720.0f;
float AppUtil::heightScreen = 1280.0f;
int AppUtil::widthStandardResource = 720;
int AppUtil::heightStandardResource = 1280;
float AppUtil::scaleX = 1.0f;
float AppUtil::scaleY = 1.0f;
float AppUtil::scaleMin = 1.0f;
float AppUtil::scaleMax = 1.0f;
float AppUtil::scaleMid = 1.0f;
float AppUtil::scale = 1.0f;
float AppUtil::deltaScaleX = 0.0f;
float AppUtil::deltaScaleY = 0.0f;
AppUtil* AppUtil::instance_ = nullptr;

AppUtil* AppUtil::getInstance() {
    if (!instance_) instance_ = new AppUtil();
    return instance_;
}

void AppUtil::destroyInstance() {
    delete instance_;
    instance_ = nullptr;
    widthScreen = 720.0f;
    heightScreen = 1280.0f;
    widthStandardResource = 720;
    heightStandardResource = 1280;
    scaleX = scaleY = scaleMin = scaleMax = scaleMid = scale = 1.0f;
    deltaScaleX = deltaScaleY = 0.0f;
}

AppUtil::AppUtil() {
    Extent2 win = Director::getInstance()->getWinSize();
    widthScreen = win.width;
    heightScreen = win.height;
    klogDebug("W=%f H=%f", widthScreen, heightScreen);

    widthStandardResource = 720;
    heightStandardResource = 1280;
    scaleX = widthScreen / static_cast<float>(widthStandardResource);
    scaleY = heightScreen / static_cast<float>(heightStandardResource);
    scaleMin = std::min(scaleX, scaleY);
    scaleMax = std::max(scaleX, scaleY);
    scaleMid = (scaleX + scaleY) / 2.0f;
    scale = std::min(scaleX, scaleY);
    deltaScaleX = scaleX - scale;
    deltaScaleY = scaleY - scale;

    // The quotient is taken in single precision on purpose: 1008 / 720 then lands just below 1.4
    // and such a window counts as a tablet.
    float s = std::min(widthScreen, heightScreen);
    float l = std::max(widthScreen, heightScreen);
    float ratio = l / s;
    isTable_ = static_cast<double>(ratio) < 1.4;
}

void AppUtil::setScale(Node* node, int scaleType) {
    if (!node) return;
    switch (scaleType) {
        case SCALE_XY: {
            const Extent2& size = node->getContentSize();
            if (size.width == size.height) {
                node->setScale(std::min(scaleX, scaleY));
            } else {
                node->setScaleX(scaleX);
                node->setScaleY(scaleY);
            }
            break;
        }
        case SCALE_MIN:
            node->setScale(std::min(scaleX, scaleY));
            break;
        case SCALE_Y:
            node->setScale(scaleY);
            break;
        case SCALE_MID:
            node->setScale((scaleX + scaleY) / 2.0f);
            break;
        case SCALE_MAX:
            node->setScale(std::max(scaleX, scaleY));
            break;
        case SCALE_DEFAULT:
            node->setScale(scale);
            break;
        case SCALE_X:
            node->setScale(scaleX);
            break;
        default:
            break;
    }
}

std::string AppUtil::getFormat00(int width, int value) {
    int digits = 1;
    for (int rest = value / 10; rest != 0; rest /= 10) ++digits;
    std::string text;
    for (int i = digits; i < width; ++i) text += "0";
    text += std::to_string(value);
    return text;
}

bool AppUtil::isPointer(Node* node, Touch* touch) {
    if (!node || !touch) return false;
    Point2 p = node->convertTouchToNodeSpace(touch);
    const Extent2& size = node->getContentSize();
    return p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height;
}
