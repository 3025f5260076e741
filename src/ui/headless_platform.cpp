#include "ui/headless_platform.h"

#include <cstdio>
#include <cstdlib>

HeadlessPlatform::HeadlessPlatform() {
    Draws = false;
    HasEvents = false;
    for (const LabelLayout& l : Labels) {
        std::string& text = texts_[static_cast<int>(l.Id)];
        text.reserve(64);  // the longest texts the program writes fit: a write never allocates
        text = l.DesignText;
    }
}

void HeadlessPlatform::SetLabelText(LabelId label, std::string_view text) {
    texts_[static_cast<int>(label)].assign(text);
}

void HeadlessPlatform::EndProgram() {
    std::fflush(nullptr);
    std::_Exit(0);
}

const std::string& HeadlessPlatform::LabelText(LabelId label) const {
    return texts_[static_cast<int>(label)];
}
