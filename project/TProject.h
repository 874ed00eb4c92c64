#pragma once
// What a project keeps besides its picture: every bubble, oldest first, and
// the options that draw them.
#include "BubbleList.h"
#include "ViewComposer.h"

#include <vector>

struct TProject {
    TViewOptions Options;
    // Box, tip and text (UTF-8; absent: the text was never entered).
    std::vector<TKeptBubble> Bubbles;
};
