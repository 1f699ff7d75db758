// Render targets through the shared renderer; saving reads the pixels back.
#include "engine/scene/RenderTexture.h"

#include <vector>

#include "engine/backend/Renderer.h"
#include "engine/backend/Texture.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"

namespace kovrat {

// Wraps a renderer target in a node that retains it until destruction. begin pushes the target,
// drawTree draws into it and end pops it, with drawing_ keeping pushes and pops paired. saveToFile
// pushes the target for itself, so it works outside begin and end as well.
RenderTexture* RenderTexture::create(int widthPx, int heightPx, PixelFormat) {
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r || widthPx <= 0 || heightPx <= 0) return nullptr;
    Texture* target = r->createTarget(widthPx, heightPx);
    if (!target) return nullptr;
    auto* rt = new RenderTexture();
    rt->init();
    rt->target_ = target;
    target->retain();
    rt->width_ = widthPx;
    rt->height_ = heightPx;
    rt->setContentSize(Extent2(static_cast<float>(widthPx), static_cast<float>(heightPx)));
    rt->autorelease();
    return rt;
}

RenderTexture::~RenderTexture() {
    // Must come before the release, so that the renderer's stack is not left with a target this
    // object has given up.
    if (drawing_) end();
    safeRelease(target_);
}

void RenderTexture::begin() {
    Renderer* r = Director::getInstance()->getRenderer();
    // A second begin without an end is ignored; another push would have no matching pop.
    if (!r || drawing_) return;
    r->pushTarget(target_, 1.0f, static_cast<float>(height_));
    // Each begin starts over on opaque black, so earlier drawing is lost.
    r->clear(Color4B(0, 0, 0, 255));
    drawing_ = true;
}

void RenderTexture::end() {
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r || !drawing_) return;
    r->popTarget();
    drawing_ = false;
}

void RenderTexture::drawTree(Node* node) {
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r || !node || !drawing_) return;
    AffineTransform parent;
    // visit is given the parent's world transform because the node's own position and scale are
    // still to be added; starting from the node's would count them twice.
    if (node->getParent()) parent = node->getParent()->getNodeToWorldTransform();
    node->visit(r, parent, 255);
}

bool RenderTexture::saveToFile(const std::string& fileName, Format format, bool,
                               std::function<void(RenderTexture*, const std::string&)> callback) {
    Renderer* r = Director::getInstance()->getRenderer();
    std::string dir = FileUtils::getInstance()->getWritablePath();
    if (!r || dir.empty()) return false;
    std::vector<uint8_t> rgba;
    r->pushTarget(target_, 1.0f, static_cast<float>(height_));
    bool read = r->readPixels(width_, height_, rgba);
    // Popped before the result is checked, so a failed read still leaves the target stack as it
    // was.
    r->popTarget();
    if (!read) return false;
    std::string path = dir + fileName;
    bool ok = format == Format::JPEG ? saveImageJPEG(path, rgba, width_, height_, 90)
                                     : saveImagePNG(path, rgba, width_, height_);
    if (!ok) {
        klogWarning("RenderTexture: cannot write %s", path.c_str());
        return false;
    }
    // Runs before saveToFile returns, and only once the file is written.
    if (callback) callback(this, path);
    return true;
}

}  // namespace kovrat
