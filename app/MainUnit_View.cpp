// The main window's view: the option values it is drawn with, the part of it
// that is visible, its composition into the buffer (only the visible part,
// only what changed since the last frame) and its zoom besides the zoom
// control (the wheel, Ctrl+0, Ctrl+1), which keeps a picture point in place.
#include "MainUnit.h"

#include "Bildkern.h"
#include "BubbleGeometry.h"
#include "DeviceView.h"
#include "TDynaArray.h"
#include "TPaintBox.h"
#include "TRxSpinEdit.h"
#include "TShape.h"
#include "ViewZoom.h"
#include "ZoomRule.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstddef>

TViewOptions TMainForm::ControlOptions() const
{
    TViewOptions options;
    options.Zoom = ZoomEd->Value();
    options.PenW = PenW->Value();
    options.Pfeil = PfeilEd->Value();
    options.Schatten = SchattenEd->Value();
    options.Rand = RandEd->Value();
    options.Shadow = SchattenCheck->isChecked();
    options.RoundRect = RoundRectCheck->isChecked();
    options.Fill = Shape1->BrushColor();
    options.Outline = Shape2->BrushColor();
    options.Font = Font;
    options.FontColor = FontColor;
    ReadDrawingOptions(options);
    // The page's text layout has no control; it comes with a project.
    options.Align = FPageText.Align;
    options.VAlign = FPageText.VAlign;
    options.FollowShape = FPageText.FollowShape;
    options.FitFont = FPageText.FitFont;
    return options;
}

QRect TMainForm::VisibleViewRect() const
{
    const QWidget* viewport = ScrollBox1->viewport();
    QSize seen = viewport->size();
    if (!viewport->isVisible()) {
        // Not laid out yet: as much as a window on the screen could show.
        if (const QScreen* where = screen())
            seen = where->availableGeometry().size();
    }
    // The view lies in the viewport at its position, moved by the scrolling.
    return QRect(-PaintBox1->pos(), seen) & PaintBox1->rect();
}

const TDynaArray& TMainForm::BubblesToCompose() const
{
    // Composing reads the bubbles in place; the page's cursor stays.
    return FPage.Bubbles();
}

void TMainForm::PaintBox1Paint(QObject*)
{
    QPainter* canvas = PaintBox1->Canvas();
    ComposeView(canvas);
    if (canvas == nullptr)
        emit Redrawn();
}

void TMainForm::ComposeView(QPainter* canvas)
{

    TViewOptions options = CurrentViewOptions();
    // The edit mode marks texts that do not fit; otherwise the view is the
    // picture as it is saved.
    options.ShowOverflow = EditModeOn();
    const TViewSize view = ViewSizeFor(FPicture, options.Zoom);
    const auto widgetSide = [](std::int64_t side) {
        return static_cast<int>(std::clamp<std::int64_t>(side, 0, QWIDGETSIZE_MAX));
    };
    // A view of the wrong size is resized; the paint that follows composes.
    QScrollBar* across = ScrollBox1->horizontalScrollBar();
    QScrollBar* down = ScrollBox1->verticalScrollBar();
    const QPointF visibleCentre = QRectF(VisibleViewRect()).center();
    const QPoint scrollBefore(across->value(), down->value());
    const QPointF middleBefore = QPointF(ScrollBox1->viewport()->width(), ScrollBox1->viewport()->height()) / 2.0;
    bool resized = false;
    if (PaintBox1->width() != widgetSide(view.Width)) {
        PaintBox1->resize(widgetSide(view.Width), PaintBox1->height());
        resized = true;
    }
    if (PaintBox1->height() != widgetSide(view.Height)) {
        PaintBox1->resize(PaintBox1->width(), widgetSide(view.Height));
        resized = true;
    }
    if (FViewPicture != FPicture.Bits)
        FZoomAnchor.Forget();
    if (FViewPicture == FPicture.Bits && FViewZoom != options.Zoom && options.Zoom > 0) {
        // The scroll area shows or hides its bars for the view's new size
        // later, from the event loop; the viewport's size is needed now.
        QCoreApplication::sendPostedEvents(ScrollBox1, QEvent::MetaCall);
        // A new zoom: the picture point at the centre of what was visible
        // comes to the centre of the viewport, or the one under the pointer
        // stays under it.
        const QPointF middle = QPointF(ScrollBox1->viewport()->width(), ScrollBox1->viewport()->height()) / 2.0;
        const QPoint scroll = FZoomKeepSet
            ? FZoomAnchor.Scroll(scrollBefore, FViewZoom, FZoomKeepBefore, FZoomKeepAt, options.Zoom, FZoomKeepAt)
            : FZoomAnchor.Scroll(scrollBefore, FViewZoom, visibleCentre, middleBefore, options.Zoom, middle);
        across->setValue(scroll.x());
        down->setValue(scroll.y());
        FZoomAnchor.Placed(QPoint(across->value(), down->value()));
    }
    FZoomKeepSet = false;
    FViewZoom = options.Zoom;
    FViewPicture = FPicture.Bits;
    if (resized)
        return;

    // The view is composed at the screen's device pixels, at the zoom times
    // their ratio to the logical ones; the buffer holds device pixels.
    const qreal ratio = PaintBox1->devicePixelRatioF();
    TViewOptions composed = options;
    composed.Zoom = DeviceZoom(options.Zoom, ratio);
    const TViewSize deviceSize = ViewSizeFor(FPicture, composed.Zoom);
    const QRect deviceView(0, 0, widgetSide(deviceSize.Width), widgetSide(deviceSize.Height));

    // The buffer onto the part of the view that the paint event asks for,
    // one device pixel of it onto one of the screen.
    const auto show = [this, canvas, ratio, &deviceView] {
        // At a zoom rounded for a fractional ratio the view may fall short of
        // the widget by a few device pixels; they show the background.
        if (!deviceView.contains(DeviceRect(PaintBox1->rect(), ratio)))
            canvas->fillRect(PaintBox1->PaintRect(), PaintBox1->palette().window());
        const QRect asked = DeviceRect(PaintBox1->PaintRect(), ratio) & QRect(FBufferOrigin, FBuffer.size());
        canvas->drawImage(QRectF(QPointF(asked.topLeft()) / ratio, QSizeF(asked.size()) / ratio), FBuffer,
                          QRectF(asked.translated(-FBufferOrigin)));
    };
    // A direct call has just composed this state: its repaint only shows it.
    if (canvas != nullptr && FBufferShown) {
        show();
        PaintEditHandles(*canvas);
        return;
    }

    // Only the part of the view that the viewport shows is composed, or as
    // much of it as the paint event asks for; every pixel as composing the
    // whole view would give it. Of a frame like the last one, only the part
    // that has changed (a bubble following the pointer) is composed again.
    QRect region = VisibleViewRect();
    if (canvas != nullptr)
        region &= PaintBox1->PaintRect();
    if (ratio != 1.0) // at ratio 1 the logical pixels are the device pixels
        region = DeviceRect(region, ratio) & deviceView;
    FBufferOrigin = region.topLeft();
    // The canvas state stays the one composing at logical pixels leaves,
    // which saving and hit testing go on from; device pixels carry their own.
    const QRect changed =
        FViewFrame.Compose(FBuffer, region, FPicture, BubblesToCompose(), composed,
                           ratio != 1.0 ? FDeviceCanvasState : FCanvasState, FViewCaches, LooksToCompose());
    if (ratio != 1.0 && !FBuffer.isNull()) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(FPage.Bubbles().Count); ++i)
            FCanvasState.PenWidth = TViewFrame::BubblePen(LookOf(FPage.Looks(), i), FCanvasState.PenWidth, options);
    }

    if (canvas != nullptr) {
        show();
        PaintEditHandles(*canvas);
    } else if (!changed.isEmpty() || EditModeOn() || FHandlesShown) {
        // The handles lie over the view, also beyond what changed in it.
        const bool handles = EditModeOn() || FHandlesShown;
        FHandlesShown = EditModeOn();
        FBufferShown = true;
        PaintBox1->repaint(handles ? VisibleViewRect() : LogicalRect(changed, ratio));
        FBufferShown = false;
    }
}

// --- Zooming besides the zoom control ---------------------------------------

void TMainForm::ShowNewPicture()
{
    FViewPicture = nullptr; // nothing of the old picture's view is kept
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TMainForm::SetZoomKeeping(std::int32_t Zoom, QPointF Before, QPointF At)
{
    if (Zoom == ZoomEd->Value())
        return;
    FZoomKeepSet = true;
    FZoomKeepBefore = Before;
    FZoomKeepAt = At;
    ZoomEd->SetValue(Zoom); // its change handler redraws
    FZoomKeepSet = false;
}

void TMainForm::PaintBox1MouseWheel(QObject*, Qt::KeyboardModifiers, int Steps, int X, int Y)
{
    // The middle of the pixel under the pointer, and where it lies in the viewport.
    const QPointF before(X + 0.5, Y + 0.5);
    SetZoomKeeping(WheelZoom(ZoomEd->Value(), Steps), before, before + QPointF(PaintBox1->pos()));
}

void TMainForm::ZoomFitKey(QObject*)
{
    const QSize picture(DibWidth(FPicture), DibHeight(FPicture));
    const std::int32_t zoom = FitZoom(picture, ScrollBox1->maximumViewportSize());
    if (zoom != ZoomEd->Value())
        ZoomEd->SetValue(zoom);
}

void TMainForm::Zoom100Key(QObject*)
{
    if (ZoomEd->Value() != 100)
        ZoomEd->SetValue(100);
}
