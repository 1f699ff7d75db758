// The chart of the last scores and the histogram of run lengths.
#include "screens/ScoreChart.h"

#include <algorithm>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"

using namespace kovrat;

namespace {
const Color4B kBarColour(77, 205, 250, 200);
const Color4B kLastColour(255, 170, 60, 255);
const Color4B kBestColour(255, 214, 26, 255);
const Color4B kAxisColour(235, 245, 255, 90);
const Color4B kRunColour(2, 180, 120, 220);
constexpr float kBestThickness = 3.0f;
constexpr float kCountScale = 0.36f;

LayerColor* box(Node* parent, const Color4B& colour, float x, float y, float w, float h,
                const char* name, int index, int z = 1) {
    LayerColor* layer = LayerColor::create(colour, w, h);
    layer->setPosition(x, y);
    layer->setName(name);
    layer->setTag(index);
    parent->addChild(layer, z);
    return layer;
}

void text(Node* parent, const std::string& value, float x, float y, const Point2& anchor) {
    Label* label = Label::createWithBMFont("fonts/font_digital.fnt", value);
    if (!label) return;
    label->setAnchorPoint(anchor);
    label->setPosition(x, y);
    label->setScale(kCountScale);
    parent->addChild(label, 3);
}

Node* frame(float width, float height) {
    Node* node = Node::create();
    node->setContentSize(Extent2(width, height));
    LayerColor* axis = LayerColor::create(kAxisColour, width, 2);
    axis->setPosition(0, -2);
    node->addChild(axis, 0);
    return node;
}
}  // namespace

Node* ScoreChart::createScores(const std::vector<int>& scores, int bestBefore, float width,
                               float height) {
    Node* chart = frame(width, height);
    if (scores.empty()) return chart;
    int top = std::max(bestBefore, 1);
    for (int s : scores) top = std::max(top, s);
    // A slot a game, the bar taking three quarters of it; the slots are as wide as if the chart
    // were full, so a new player's first games do not come out as slabs.
    const float slot = width / static_cast<float>(std::max(scores.size(), kLastGames));
    const float barWidth = std::max(1.0f, slot * 0.75f);
    auto heightOf = [&](int s) { return height * static_cast<float>(s) / static_cast<float>(top); };
    int best = bestBefore;
    for (size_t i = 0; i < scores.size(); ++i) {
        const int index = static_cast<int>(i);
        const float x = slot * static_cast<float>(i);
        const bool last = i + 1 == scores.size();
        box(chart, last ? kLastColour : kBarColour, x + (slot - barWidth) / 2, 0, barWidth,
            std::max(kStub, heightOf(scores[i])), kBar, index);
        const int before = best;
        best = std::max(best, scores[i]);
        // The running best: a step over each bar, and a riser where it went up.
        if (best > 0) {
            // A unit longer than the slot, so the steps join without a seam.
            box(chart, kBestColour, x, heightOf(best) - kBestThickness / 2, slot + 1,
                kBestThickness, kBest, index, 2);
        }
        if (best > before && i > 0 && before > 0) {
            box(chart, kBestColour, x - kBestThickness / 2, heightOf(before), kBestThickness,
                heightOf(best) - heightOf(before), kBest, index, 2);
        }
    }
    text(chart, std::to_string(top), 0, height + 6, Point2(0, 0));
    return chart;
}

Node* ScoreChart::createRuns(const GameRecord::RunCounts& runs, float width, float height) {
    Node* chart = frame(width, height);
    const int64_t most = std::max<int64_t>(1, *std::max_element(runs.begin(), runs.end()));
    const float slot = width / static_cast<float>(runs.size());
    // Room above the tallest bar for its count.
    const float room = height - 26;
    for (size_t k = 0; k < runs.size(); ++k) {
        const float x = slot * static_cast<float>(k);
        const float h = std::max(kStub, room * static_cast<float>(runs[k]) / static_cast<float>(most));
        box(chart, kRunColour, x + slot * 0.15f, 0, slot * 0.7f, h, kRun, static_cast<int>(k));
        text(chart, std::to_string(runs[k]), x + slot / 2, h + 4, Point2(0.5f, 0));
        text(chart, std::to_string(GameRecord::kShortestRun + static_cast<int>(k)), x + slot / 2,
             -8, Point2(0.5f, 1));
    }
    return chart;
}
