// The cell's pictures and effects. The model (type, value) always changes first; pictures that
// wait for an animation catch up through actions run on the cell, which setEmpty cancels.
#include "play/LineCell.h"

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
#include "services/GameOptions.h"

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

// A missing particle file must not take the game down: the effect is simply not shown. With
// reduced motion there are no particle bursts at all.
ParticleSystem* addParticles(Node* parent, const char* file, float scale, bool autoRemove) {
    if (GameOptions::getReducedMotion()) return nullptr;
    ParticleSystem* p = ParticleSystem::create(file);
    if (!p) return nullptr;
    p->setPosition(kCentre);
    p->setScale(scale);
    p->setAutoRemoveOnFinish(autoRemove);
    parent->addChild(p, kZBack);
    return p;
}

}  // namespace

double LineCell::stepSeconds() {
    return GameOptions::getStepSeconds();
}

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
    safeRelease(selectEffect_);
}

bool LineCell::init() {
    if (!initWithColor(Color4B(100, 100, 200, 0), kSize, kSize)) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Point2(0.5f, 0.5f));

    background_ = Sprite::create("res/bg_cell.png");
    if (!background_) return false;
    background_->setPosition(kCentre);
    addChild(background_, kZBack);

    ball_ = Sprite::create();
    if (!ball_) return false;
    ball_->setPosition(kBallRest);
    ball_->setVisible(false);
    addChild(ball_, kZBall);
    return true;
}

void LineCell::addTrailParticle() {
    addParticles(this, "effect/effect_move.plist", 0.5f, true);
}

void LineCell::clearSelectEffect() {
    if (selectRing_) {
        selectRing_->removeFromParent();
        selectRing_ = nullptr;
    }
    if (!selectEffect_) return;
    selectEffect_->removeFromParent();
    safeRelease(selectEffect_);
}

void LineCell::setLineCell(int newValue, TypeCell newType) {
    value_ = newValue;
    std::string picture = ballPicture(skin_, newValue);
    unEffectSelect();
    if (newType == EMPTY) {
        ball_->setVisible(false);
    } else {
        ball_->setVisible(true);
        if (newType == NEXT) picture = previewPicture(skin_, newValue);
        ball_->setTexture(picture);
        if (newType == BALL && type_ == NEXT) {
            // A preview ball grows into a full one.
            ball_->runAction(
                Sequence::create({ScaleTo::create(0.2, 1.1f), ScaleTo::create(0.05, 1.0f)}));
        } else {
            ball_->setScale(1.0f);
        }
        if (newType == NEXT) {
            ball_->setOpacity(0);
            ball_->stopAllActions();
            ball_->runAction(FadeIn::create(0.3));
        }
    }
    type_ = newType;
}

void LineCell::endLineCell(int steps, int newValue, TypeCell newType) {
    value_ = newValue;
    type_ = newType;
    ball_->setOpacity(255);
    stopAllActions();
    runAction(Sequence::create({DelayTime::create(steps * stepSeconds()), CallFunc::create([this] {
                                    addTrailParticle();
                                    setLineCell(value_, type_);
                                })}));
}

void LineCell::effectMove(int step, int newValue) {
    if (step == 0) {
        addTrailParticle();
        return;
    }
    // An instant move has no trail: the ball is simply at its target.
    const double seconds = stepSeconds();
    if (seconds <= 0.0) return;
    trailValue_ = newValue;
    stopAllActions();
    runAction(Sequence::create({DelayTime::create(step * seconds), CallFunc::create([this] {
                                    addTrailParticle();
                                    Sprite* ghost = Sprite::create(ballPicture(skin_, trailValue_));
                                    if (!ghost) return;
                                    ghost->setPosition(kBallRest);
                                    addChild(ghost, kZBall);
                                    ghost->runAction(Sequence::create(
                                        {DelayTime::create(stepSeconds()), RemoveSelf::create()}));
                                })}));
}

void LineCell::effectTouch() {
    if (GameOptions::getReducedMotion()) {
        // A soft glow that fades in and out where it is: no star, nothing grows or shrinks.
        if (Sprite* glow = Sprite::create("effect/bgr-ball-light4-hd.png")) {
            glow->setPosition(kCentre);
            glow->setOpacity(0);
            addChild(glow, kZBack);
            glow->runAction(Sequence::create(
                {FadeIn::create(0.2), FadeOut::create(0.3), RemoveSelf::create()}));
        }
        return;
    }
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
    klogDebug("visible=%d Opa=%d", ball_->isVisible() ? 1 : 0,
              static_cast<int>(ball_->getOpacity()));
    if (isSelected_ || type_ != BALL) return;
    isSelected_ = true;

    if (GameOptions::getReducedMotion()) {
        // A still ring instead of the hop and the sparkle, over the ball: behind it the ball
        // hid all of it but a hairline.
        if (!selectRing_) {
            selectRing_ = Sprite::create("res/select_ring.png");
            if (selectRing_) {
                selectRing_->setPosition(kCentre);
                addChild(selectRing_, kZBall + 1);
            }
        }
        return;
    }
    startHop();

    if (!selectEffect_) {
        selectEffect_ = addParticles(this, "effect/pSelected.plist", 2.0f, false);
        if (selectEffect_) selectEffect_->retain();
    }
}

void LineCell::startHop() {
    ball_->stopAllActions();
    Action* hop = Sequence::create(
        {MoveTo::create(0.2, Point2(39, 41)), MoveTo::create(0.2, Point2(39, 31))});
    Action* squash =
        Sequence::create({ScaleTo::create(0.4, 1.1f, 0.8f), ScaleTo::create(0.4, 0.8f, 1.1f)});
    ball_->runAction(RepeatForever::create(Spawn::create({hop, squash})));
}

void LineCell::unEffectSelect() {
    isSelected_ = false;
    ball_->stopAllActions();
    ball_->setOpacity(255);
    ball_->setScale(1.0f, 1.0f);
    ball_->setPosition(kBallRest);
    clearSelectEffect();
}

void LineCell::effectDestroy() {
    addParticles(this, "effect/pExploreBall.plist", 0.8f, true);
    if (Sprite* ghost = Sprite::create(ballPicture(skin_, value_))) {
        ghost->setPosition(kBallRest);
        addChild(ghost, kZBall);
        if (GameOptions::getMoveSpeed() == MoveSpeed::INSTANT) {
            // Instant play: the run only fades, briefly.
            ghost->runAction(Sequence::create({FadeOut::create(0.15), RemoveSelf::create()}));
        } else {
            ghost->runAction(Sequence::create({
                Spawn::create({ScaleTo::create(0.3, 1.3f), FadeOut::create(0.3)}),
                RemoveSelf::create(),
            }));
        }
    }
    setEmpty();
}

void LineCell::effectRefuse() {
    if (type_ != BALL || GameOptions::getReducedMotion()) return;
    // The shake takes the hop's place for a moment; the hop comes back while the ball is still
    // selected (putting it down stops the ball's actions, the shake's end with them).
    ball_->stopAllActions();
    ball_->setPosition(kBallRest);
    ball_->setScale(1.0f, 1.0f);
    std::vector<Action*> shake;
    for (float dx : {-6.0f, 6.0f, -4.0f, 4.0f}) {
        shake.push_back(MoveTo::create(0.04, Point2(kBallRest.x + dx, kBallRest.y)));
    }
    shake.push_back(MoveTo::create(0.04, kBallRest));
    shake.push_back(CallFunc::create([this] {
        if (isSelected_) startHop();
    }));
    ball_->runAction(Sequence::create(shake));
}

void LineCell::setEmpty() {
    type_ = EMPTY;
    unEffectSelect();
    ball_->setVisible(false);
    stopAllActions();
}

void LineCell::reloadSkin() {
    skin_ += 1;
    if (skin_ == 4) {
        skin_ = 1;
        bgIndex_ += 1;
    }
    unEffectSelect();

    if (type_ == EMPTY) {
        ball_->setVisible(false);
    } else {
        ball_->setVisible(true);
        ball_->setTexture(type_ == NEXT ? previewPicture(skin_, value_)
                                        : ballPicture(skin_, value_));
        ball_->setOpacity(0);
        ball_->stopAllActions();
        float rest = ball_->getScale();
        ball_->runAction(Spawn::create({
            FadeIn::create(0.3),
            Sequence::create({ScaleTo::create(0.2, rest + 0.1f), ScaleTo::create(0.1, rest)}),
        }));
    }
    // The tiles once switched to a darker picture, with every other ring dimmed, on every second
    // cycle: the board looked darker for no reason a player could see. They stay as they are.
}
