// The cell's pictures and effects. The model (type, value) always changes first; pictures that
// wait for an animation catch up through actions run on the cell, which setEmpty cancels.
#include "game/LineCell.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

using namespace kovrat;

namespace {

const Point2 kCentre(39, 39);
const Point2 kBallRest(39, 36);
constexpr int kZBack = 0;
constexpr int kZBall = 5;

std::string previewPicture(int skin, int value) {
    char name[48];
    snprintf(name, sizeof name, "res/skin%d/%d.png", skin, value);
    return name;
}

// A missing particle file must not take the game down: the effect is simply not shown.
ParticleSystem* addParticles(Node* parent, const char* file, float scale, bool autoRemove) {
    ParticleSystem* p = ParticleSystem::create(file);
    if (!p) return nullptr;
    p->setPosition(kCentre);
    p->setScale(scale);
    p->setAutoRemoveOnFinish(autoRemove);
    parent->addChild(p, kZBack);
    return p;
}

}  // namespace

std::string LineCell::ballPicture(int skin, int colour) {
    char name[48];
    snprintf(name, sizeof name, "res/skin%d/%d-hd.png", skin, colour);
    return name;
}

LineCell* LineCell::create() {
    LineCell* cell = new LineCell();
    if (!cell->init()) {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

LineCell::~LineCell() {
    safeRelease(selectEffect);
}

bool LineCell::init() {
    if (!initWithColor(Color4B(100, 100, 200, 0), kSize, kSize)) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Point2(0.5f, 0.5f));

    background = Sprite::create("res/bg_cell.png");
    if (!background) return false;
    background->setPosition(kCentre);
    addChild(background, kZBack);

    ball = Sprite::create();
    if (!ball) return false;
    ball->setPosition(kBallRest);
    ball->setVisible(false);
    addChild(ball, kZBall);
    return true;
}

void LineCell::addTrailParticle() {
    addParticles(this, "effect/effect_move.plist", 0.5f, true);
}

void LineCell::clearSelectEffect() {
    if (!selectEffect) return;
    selectEffect->removeFromParent();
    safeRelease(selectEffect);
}

void LineCell::setLineCell(int newValue, TypeCell newType) {
    value = newValue;
    std::string picture = ballPicture(skin, newValue);
    unEffectSelect();
    if (newType == EMPTY) {
        ball->setVisible(false);
    } else {
        ball->setVisible(true);
        if (newType == NEXT) picture = previewPicture(skin, newValue);
        ball->setTexture(picture);
        if (newType == BALL && type == NEXT) {
            // A preview ball grows into a full one.
            ball->runAction(
                Sequence::create({ScaleTo::create(0.2, 1.1f), ScaleTo::create(0.05, 1.0f)}));
        } else {
            ball->setScale(1.0f);
        }
        if (newType == NEXT) {
            ball->setOpacity(0);
            ball->stopAllActions();
            ball->runAction(FadeIn::create(0.3));
        }
    }
    type = newType;
}

void LineCell::endLineCell(int steps, int newValue, TypeCell newType) {
    value = newValue;
    type = newType;
    ball->setOpacity(255);
    stopAllActions();
    runAction(Sequence::create({DelayTime::create(steps * kStepSeconds), CallFunc::create([this] {
                                    addTrailParticle();
                                    setLineCell(value, type);
                                })}));
}

void LineCell::effectMove(int step, int newValue) {
    if (step == 0) {
        addTrailParticle();
        return;
    }
    trailValue = newValue;
    stopAllActions();
    runAction(Sequence::create({DelayTime::create(step * kStepSeconds), CallFunc::create([this] {
                                    addTrailParticle();
                                    Sprite* ghost = Sprite::create(ballPicture(skin, trailValue));
                                    if (!ghost) return;
                                    ghost->setPosition(kBallRest);
                                    addChild(ghost, kZBall);
                                    ghost->runAction(Sequence::create(
                                        {DelayTime::create(kStepSeconds), RemoveSelf::create()}));
                                })}));
}

void LineCell::effectTouch() {
    Sequence* flash = Sequence::create({
        Spawn::create({ScaleTo::create(0.3, 1.0f), FadeIn::create(0.3)}),
        Spawn::create({ScaleTo::create(0.3, 0.5f), FadeOut::create(0.3)}),
        RemoveSelf::create(),
    });
    if (Sprite* glow = Sprite::create("effect/bgr-ball-light4-hd.png")) {
        glow->setPosition(kCentre);
        glow->setOpacity(0);
        addChild(glow, kZBack);
        glow->runAction(flash);
    }
    if (Sprite* star = Sprite::create("effect/star-big-hd.png")) {
        star->setPosition(kCentre);
        addChild(star, kZBack);
        star->runAction(flash->clone());
    }
}

void LineCell::effectSelect() {
    klog("visible=%d Opa=%d", ball->isVisible() ? 1 : 0, static_cast<int>(ball->getOpacity()));
    if (isSelected || type != BALL) return;
    isSelected = true;

    ball->stopAllActions();
    Action* hop = Sequence::create(
        {MoveTo::create(0.2, Point2(39, 41)), MoveTo::create(0.2, Point2(39, 31))});
    Action* squash =
        Sequence::create({ScaleTo::create(0.4, 1.1f, 0.8f), ScaleTo::create(0.4, 0.8f, 1.1f)});
    ball->runAction(RepeatForever::create(Spawn::create({hop, squash})));

    if (!selectEffect) {
        selectEffect = addParticles(this, "effect/pSelected.plist", 2.0f, false);
        if (selectEffect) selectEffect->retain();
    }
}

void LineCell::unEffectSelect() {
    isSelected = false;
    ball->stopAllActions();
    ball->setOpacity(255);
    ball->setScale(1.0f, 1.0f);
    ball->setPosition(kBallRest);
    clearSelectEffect();
}

void LineCell::effectDestroy() {
    addParticles(this, "effect/pExploreBall.plist", 0.8f, true);
    if (Sprite* ghost = Sprite::create(ballPicture(skin, value))) {
        ghost->setPosition(kBallRest);
        addChild(ghost, kZBall);
        ghost->runAction(Sequence::create({
            Spawn::create({ScaleTo::create(0.3, 1.3f), FadeOut::create(0.3)}),
            RemoveSelf::create(),
        }));
    }
    setEmpty();
}

void LineCell::setEmpty() {
    type = EMPTY;
    unEffectSelect();
    ball->setVisible(false);
    stopAllActions();
}

void LineCell::reloadSkin() {
    skin += 1;
    if (skin == 4) {
        skin = 1;
        bgIndex += 1;
    }
    unEffectSelect();

    if (type == EMPTY) {
        ball->setVisible(false);
    } else {
        ball->setVisible(true);
        ball->setTexture(type == NEXT ? previewPicture(skin, value) : ballPicture(skin, value));
        ball->setOpacity(0);
        ball->stopAllActions();
        float rest = ball->getScale();
        ball->runAction(Spawn::create({
            FadeIn::create(0.3),
            Sequence::create({ScaleTo::create(0.2, rest + 0.1f), ScaleTo::create(0.1, rest)}),
        }));
    }

    bool second = bgIndex % 2 != 0;
    background->setTexture(second ? "res/bg_cell2.png" : "res/bg_cell.png");
    background->setOpacity(255);
    if (second) {
        int column = static_cast<int>(pos.x);
        int row = static_cast<int>(pos.y);
        const int last = boardSize - 1;
        int ring = std::min(std::min(column, row), std::min(last - column, last - row));
        if (ring % 2 != 0) background->setOpacity(200);
    }
}
