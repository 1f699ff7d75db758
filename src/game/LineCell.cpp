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
#include "services/GameOptions.h"

using namespace kovrat;

namespace {

// Positions of the cell's children, in its own coordinates. The ball rests 3 below the centre, and
// 36 is also the middle of the hop, which swings between y 41 and y 31.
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
    // Even two numbers of 11 characters give a name of 38, so 48 never cuts it short. Skin 2 and
    // colour 5 give "res/skin2/5-hd.png", where the preview's picture is "res/skin2/5.png".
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
    // Alpha 0 keeps the layer itself unseen; the background and the ball are what shows.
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
    // The ring lives only as a child, so its pointer is cleared as soon as it is removed. The
    // sparkle also carries the retain taken in effectSelect, which is given back after it leaves
    // the parent.
    if (selectRing) {
        selectRing->removeFromParent();
        selectRing = nullptr;
    }
    if (!selectEffect) return;
    selectEffect->removeFromParent();
    safeRelease(selectEffect);
}

void LineCell::setLineCell(int newValue, TypeCell newType) {
    value = newValue;
    std::string picture = ballPicture(skin, newValue);
    // Must come before the new picture's actions: it stops whatever runs on the ball and puts back
    // its opacity, scale and place, also ending a selection.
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
    // Set last, because the growth above compares the old type with the new one. A call from
    // endLineCell comes with the type already changed and shows the ball without growing.
    type = newType;
}

// The model has the ball at once, the picture only when the moving ball arrives: 5 steps of 0.05 s
// put it off by 0.25 s.
void LineCell::endLineCell(int steps, int newValue, TypeCell newType) {
    value = newValue;
    type = newType;
    ball->setOpacity(255);
    stopAllActions();
    // The callback reads the members and not the arguments, so it draws what the cell holds at
    // that moment.
    runAction(Sequence::create({DelayTime::create(steps * stepSeconds()), CallFunc::create([this] {
                                    addTrailParticle();
                                    setLineCell(value, type);
                                })}));
}

// One cell of a move's path; value and type stay as they are. At 0.05 s a step, step 3 shows its
// ghost from 0.15 s to 0.20 s, just when step 4's appears.
void LineCell::effectMove(int step, int newValue) {
    if (step == 0) {
        addTrailParticle();
        return;
    }
    // An instant move has no trail: the ball is simply at its target.
    const double seconds = stepSeconds();
    if (seconds <= 0.0) return;
    trailValue = newValue;
    // Cancels a landing still waiting from endLineCell too, so a cell must not be given a trail
    // after its landing: the model would have the ball and the picture would not.
    stopAllActions();
    runAction(Sequence::create({DelayTime::create(step * seconds), CallFunc::create([this] {
                                    addTrailParticle();
                                    Sprite* ghost = Sprite::create(ballPicture(skin, trailValue));
                                    if (!ghost) return;
                                    ghost->setPosition(kBallRest);
                                    addChild(ghost, kZBall);
                                    ghost->runAction(Sequence::create(
                                        {DelayTime::create(stepSeconds()), RemoveSelf::create()}));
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
        // A running action belongs to one node, so the star needs a copy of its own.
        star->runAction(flash->clone());
    }
}

void LineCell::effectSelect() {
    klogDebug("visible=%d Opa=%d", ball->isVisible() ? 1 : 0, static_cast<int>(ball->getOpacity()));
    // Marked as selected before any picture is made, so a missing ring or particle file does not
    // stop the cell from counting as selected.
    if (isSelected || type != BALL) return;
    isSelected = true;

    if (GameOptions::getReducedMotion()) {
        // A still ring instead of the hop and the sparkle.
        if (!selectRing) {
            selectRing = Sprite::create("res/select_ring.png");
            if (selectRing) {
                selectRing->setPosition(kCentre);
                addChild(selectRing, kZBall - 1);
            }
        }
        return;
    }
    startHop();

    if (!selectEffect) {
        // Does not remove itself, and is retained so that the pointer stays good until
        // clearSelectEffect.
        selectEffect = addParticles(this, "effect/pSelected.plist", 2.0f, false);
        if (selectEffect) selectEffect->retain();
    }
}

void LineCell::startHop() {
    ball->stopAllActions();
    Action* hop = Sequence::create(
        {MoveTo::create(0.2, Point2(39, 41)), MoveTo::create(0.2, Point2(39, 31))});
    Action* squash =
        Sequence::create({ScaleTo::create(0.4, 1.1f, 0.8f), ScaleTo::create(0.4, 0.8f, 1.1f)});
    // The hop takes 0.4 s and the squash 0.8 s, so each round lasts 0.8 s and the ball stays low
    // for its second half. It ends only when the ball's actions are stopped.
    ball->runAction(RepeatForever::create(Spawn::create({hop, squash})));
}

void LineCell::unEffectSelect() {
    isSelected = false;
    // Stopped first, since a hop still running would overwrite the values set below.
    ball->stopAllActions();
    ball->setOpacity(255);
    ball->setScale(1.0f, 1.0f);
    ball->setPosition(kBallRest);
    clearSelectEffect();
}

void LineCell::effectDestroy() {
    addParticles(this, "effect/pExploreBall.plist", 0.8f, true);
    // A ghost plays the end of the ball, so that setEmpty can clear the cell at once. The ghost's
    // actions are its own, and setEmpty does not stop them.
    if (Sprite* ghost = Sprite::create(ballPicture(skin, value))) {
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
    if (type != BALL || GameOptions::getReducedMotion()) return;
    // The shake takes the hop's place for a moment; the hop comes back while the ball is still
    // selected (putting it down stops the ball's actions, the shake's end with them).
    ball->stopAllActions();
    // The hop may have been stopped anywhere, so the ball starts from rest. The shake goes through
    // x 33, 45, 35 and 43 back to 39, 0.2 s in all.
    ball->setPosition(kBallRest);
    ball->setScale(1.0f, 1.0f);
    std::vector<Action*> shake;
    for (float dx : {-6.0f, 6.0f, -4.0f, 4.0f}) {
        shake.push_back(MoveTo::create(0.04, Point2(kBallRest.x + dx, kBallRest.y)));
    }
    shake.push_back(MoveTo::create(0.04, kBallRest));
    shake.push_back(CallFunc::create([this] {
        if (isSelected) startHop();
    }));
    ball->runAction(Sequence::create(shake));
}

void LineCell::setEmpty() {
    type = EMPTY;
    unEffectSelect();
    ball->setVisible(false);
    // The cell's own actions are the waiting landings and trail ghosts; left running, they would
    // still play in the emptied cell.
    stopAllActions();
}

void LineCell::reloadSkin() {
    // Skins go round 1, 2, 3, and each return to 1 also changes the background.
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
        // unEffectSelect has just set the scale to 1, so the ball swells to 1.1 and comes back as
        // the fade ends.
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
        // The distance to the nearest edge, with pos as column and row. On a board of 9, column 1,
        // row 4 is in ring 1 and dimmed; column 2, row 5 is in ring 2 and stays full.
        int ring = std::min(std::min(column, row), std::min(last - column, last - row));
        if (ring % 2 != 0) background->setOpacity(200);
    }
}
