// A question with a yes button and a back button: back (or Escape) leaves things as they were.
#pragma once

#include <functional>
#include <string>

#include "screens/ModalLayer.h"

class ConfirmPanel : public ModalLayer {
public:
    // The yes button shows `yesPicture`; `onYes` runs after the panel has closed.
    static ConfirmPanel* create(const std::string& question, const std::string& yesPicture,
                                std::function<void()> onYes);

private:
    ConfirmPanel() = default;
    bool initWith(const std::string& question, const std::string& yesPicture,
                  std::function<void()> onYes);
};
