// Copies of bubbles in the edit mode: the selected bubbles to the clipboard
// (Ctrl+C) and from it into this or another page (Ctrl+V), or once more on
// the same page (Ctrl+D). Outside the edit mode, or with nothing to copy,
// the keys copy and paste the whole picture as they always have.
#include "MainUnit.h"

#include "BubbleClipboard.h"
#include "BubbleCopies.h"
#include "TPaintBox.h"
#include "WindowKeys.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStatusBar>

void TMainForm::ConnectCopies()
{
    const auto keep = [this](QMetaObject::Connection connection) { FConnections.push_back(connection); };
    QAction* duplicate = WindowKey(TWindowCommand::Duplicate, QStringLiteral("Blasen duplizieren"));
    keep(connect(duplicate, &QAction::triggered, this, [this] { DuplicateSelected(); }));
}

std::vector<TKeptBubble> TMainForm::SelectedBubbles() const
{
    // In the drawing order, so that copies cover each other as they did.
    std::vector<TKeptBubble> bubbles;
    if (!EditModeOn())
        return bubbles;
    for (int i = 0; i < FPage.Count(); ++i) {
        if (IsSelected(FPage.IdAt(i)))
            bubbles.push_back(FPage.Keep(FPage.IdAt(i)));
    }
    return bubbles;
}

bool TMainForm::PlaceCopies(std::vector<TKeptBubble> Copies)
{
    if (Copies.empty() || !EditModeOn())
        return false;
    const TOwnChange own(FOwnChanges);
    // A bubble being placed or dragged is finished first, as by any change.
    if (FDragging || FAwaitingTip)
        EditLastBtnClick(this);
    const std::vector<TBubbleId> ids = FPage.PlaceAll(PlacedCopies(FPage.Bubbles(), std::move(Copies)));
    if (!ids.empty())
        FPage.Select(ids);
    PaintBox1Paint(this);
    return true;
}

void TMainForm::DuplicateSelected()
{
    PlaceCopies(SelectedBubbles());
}

bool TMainForm::CopyBubbles()
{
    const std::vector<TKeptBubble> bubbles = SelectedBubbles();
    if (bubbles.empty())
        return false;
    QGuiApplication::clipboard()->setMimeData(NewBubblesMimeData(bubbles, CurrentViewOptions()));
    StatusBar1->showMessage(bubbles.size() == 1 ? QStringLiteral("1 Blase kopiert")
                                                : QStringLiteral("%1 Blasen kopiert").arg(bubbles.size()),
                            3000);
    return true;
}

bool TMainForm::PasteBubbles()
{
    if (!EditModeOn())
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr)
        return false;
    std::optional<std::vector<TKeptBubble>> bubbles = BubblesFromMimeData(*data);
    if (!bubbles || bubbles->empty())
        return false;
    return PlaceCopies(std::move(*bubbles));
}
