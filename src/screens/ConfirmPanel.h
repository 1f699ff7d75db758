// A question with a yes button and a back button: back (or Escape) leaves things as they were, and
// the keys' focus starts on it, so that Return never takes the answer that changes things.
#pragma once

#include <functional>
#include <string>

#include "screens/ModalLayer.h"

class ConfirmPanel : public ModalLayer {
public:
    // The yes button shows `yesPicture`; `onYes` runs after the panel has closed. A detail, when
    // given, is a smaller line under the question.
    static ConfirmPanel* create(const std::string& question, const std::string& yesPicture,
                                std::function<void()> onYes, const std::string& detail = "");

private:
    ConfirmPanel() = default;
    bool initWith(const std::string& question, const std::string& yesPicture,
                  std::function<void()> onYes, const std::string& detail);
};
