// One cell of the board: its state, ball colour and grid position, and the pictures and short
// effects (touch, selection, trail, arrival, explosion, skin change) it draws itself with.
#pragma once

#include <string>

#include "engine/base/Point2.h"
#include "engine/scene/Layer.h"
#include "game/model/Rules.h"
#include "game/model/TypeCell.h"

namespace kovrat {
class ParticleSystem;
class Sprite;
}  // namespace kovrat

class LineCell : public kovrat::LayerColor {
public:
    static constexpr float kSize = 78.0f;
    // At the speed the player chose (0 for instant moves).
    static double stepSeconds();

    static LineCell* create();
    ~LineCell() override;
    bool init() override;

    // What the cell shows; the setters leave the pictures as they are.
    virtual TypeCell getType() const { return type_; }
    virtual void setType(TypeCell t) { type_ = t; }
    virtual const kovrat::Point2& getPos() const { return pos_; }
    virtual void setPos(const kovrat::Point2& p) { pos_ = p; }
    virtual int getValue() const { return value_; }
    virtual void setValue(int v) { value_ = v; }

    // Sets the model and shows it at once (a preview fades in, a growing preview pops).
    void setLineCell(int value, TypeCell type);
    // Sets the model at once and shows it when a moving ball arrives after steps × stepSeconds().
    void endLineCell(int steps, int value, TypeCell type);
    // Empties the cell and drops whatever is pending on it.
    void setEmpty();
    void effectTouch();
    void effectSelect();
    void unEffectSelect();
    // The ball bursts and the cell is empty.
    void effectDestroy();
    // The trail of a moving ball passing this cell at step × stepSeconds().
    void effectMove(int step, int value);
    // Next skin (1 → 2 → 3 → 1), with a short fade and bounce of the ball; the cell's tile stays
    // as it is.
    void reloadSkin();
    // The skin the cell starts in (1 to 3), before it shows a ball.
    void setSkin(int skin) { skin_ = skin >= 1 && skin <= 3 ? skin : 1; }
    // The selected ball shakes its head: no route leads where it was sent. Still when motion is
    // reduced.
    void effectRefuse();

    // The full ball of a colour in a skin; the top bar shows these pictures too.
    static std::string ballPicture(int skin, int colour);

    // For the screens and tests that look at what the cell shows.
    kovrat::Sprite* getBall() const { return ball_; }
    kovrat::Sprite* getBackground() const { return background_; }
    kovrat::ParticleSystem* getSelectEffect() const { return selectEffect_; }
    // The still ring that marks the selection when motion is reduced; null otherwise.
    kovrat::Sprite* getSelectRing() const { return selectRing_; }
    int getSkin() const { return skin_; }
    // Completed cycles of the three skins.
    int getBgIndex() const { return bgIndex_; }
    bool getIsSelected() const { return isSelected_; }
    int getTrailValue() const { return trailValue_; }

protected:
    LineCell() = default;

private:
    void addTrailParticle();
    // The selected ball's endless hop and squash.
    void startHop();
    void clearSelectEffect();

    TypeCell type_ = EMPTY;
    int value_ = 0;
    kovrat::Point2 pos_;
    int skin_ = 1;
    int bgIndex_ = 0;
    kovrat::Sprite* ball_ = nullptr;                  // child of the cell
    kovrat::Sprite* background_ = nullptr;            // child of the cell
    kovrat::ParticleSystem* selectEffect_ = nullptr;  // child of the cell while set; retained
    kovrat::Sprite* selectRing_ = nullptr;            // child of the cell while set
    bool isSelected_ = false;
    int trailValue_ = 0;
};
