#pragma once
// What a project keeps besides its picture: every bubble, oldest first, and
// the options that draw them.
#include "ViewComposer.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

struct TProjectBubble {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    std::int32_t TipX = 0;
    std::int32_t TipY = 0;
    bool HasText = false;  // false: the text was never entered
    QByteArray Text;       // UTF-8
};

struct TProject {
    TViewOptions Options;
    std::vector<TProjectBubble> Bubbles;
};
