#pragma once
// MainUnit: the main window with its tool panel, option controls and view.
#include "TBubble.h"
#include "TDib.h"
#include "TFileDialog.h"
#include "TFontDialog.h"
#include "ViewComposer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMainWindow>

#include <cstdint>
#include <vector>

class QCheckBox;
class QColorDialog;
class QFrame;
class QLabel;
class QScrollArea;
class QStatusBar;
class TBitBtnXP;
class TDynaArray;
class TPaintBox;
class TRxSpinEdit;
class TShape;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Controls, named as their object names.
    QFrame* Panel1;
    TBitBtnXP* OpenBtn;
    TBitBtnXP* SaveBtn;
    TBitBtnXP* AboutBtn;
    TBitBtnXP* HelpBtn;
    QLabel* Label1;
    TRxSpinEdit* ZoomEd;
    QLabel* Label2;
    TRxSpinEdit* PenW;
    QLabel* Label3;
    TRxSpinEdit* PfeilEd;
    TShape* Shape1;
    TShape* Shape2;
    QCheckBox* SchattenCheck;
    QLabel* Label4;
    TRxSpinEdit* SchattenEd;
    QLabel* Label5;
    TRxSpinEdit* RandEd;
    TBitBtnXP* FontBtn;
    TBitBtnXP* DelBtn;
    TBitBtnXP* EditLastBtn;
    QCheckBox* RoundRectCheck;
    QStatusBar* StatusBar1;
    QScrollArea* ScrollBox1;
    TPaintBox* PaintBox1;
    TFileDialog* OpenDialog1;
    TFileDialog* SaveDialog1;
    QColorDialog* ColorDialog1;
    TFontDialog* FontDialog1;

    // The font dialog's font and colour: those of the bubble texts.
    QFont Font;
    QColor FontColor;

    // State of the window. Zero, false or null until FormCreate.
    TDib FPicture;                   // the current picture
    TDynaArray* FBubbles = nullptr;  // the bubbles, one TBubble each, oldest first
    PBubble FCurrent = nullptr;      // the current element of FBubbles, kept by FBubbles
    bool FDragging = false;          // the body of a new bubble is being dragged
    bool FAwaitingTip = false;       // the body is placed; the next click sets the tip
    std::int32_t FAnchorX = 0;       // view point where the drag began
    std::int32_t FAnchorY = 0;
    QImage FBuffer;                  // the view is composed here

    // Direct calls of PaintBox1Paint (not those of the paint event).
    int RedrawCount = 0;

    // Handlers.
    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void ZoomEdChange(QObject* Sender);
    void SchattenCheckClick(QObject* Sender);
    void RoundRectCheckClick(QObject* Sender);
    void Shape1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void Shape2MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void FontBtnClick(QObject* Sender);
    void AboutBtnClick(QObject* Sender);
    void HelpBtnClick(QObject* Sender);
    void OpenBtnClick(QObject* Sender);
    void SaveBtnClick(QObject* Sender);
    // The composition of the view: from the paint event of PaintBox1 (Sender
    // PaintBox1, PaintBox1->Canvas() set) or called directly by a handler
    // (Sender the form), which then repaints the view at once.
    void PaintBox1Paint(QObject* Sender);
    void PaintBox1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void PaintBox1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void PaintBox1MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void DelBtnClick(QObject* Sender);
    void EditLastBtnClick(QObject* Sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

public:
    // Placed before it is first mapped: it appears once, at its place.
    void setVisible(bool visible) override;

protected:

private:
    void CreateControls();
    void ConnectHandlers();
    void ChooseColour(TShape* Shape);
    // A view coordinate in picture pixels at the zoom of this moment.
    std::int32_t ToPicture(std::int32_t v) const;
    // Bubble fields from view points, written through FCurrent.
    void SetRectFromAnchorTo(std::int32_t X, std::int32_t Y);
    void SetTipTo(std::int32_t X, std::int32_t Y);
    void SelectLast();
    // The option values as the controls hold them now.
    TViewOptions CurrentViewOptions() const;
    void FitOuterSize();

    bool FPlaced = false;           // placed on the screen before its first showing
    bool FActivatedOnce = false;    // the frame is known by the first activation
    std::vector<QMetaObject::Connection> FConnections; // controls to handlers
    TCanvasState FCanvasState;  // what the buffer's canvas keeps between frames
    bool FBufferShown = false;  // a direct redraw is showing the frame it composed
    QSize FFailedView;          // the view size whose buffer could not be had
};

// The main window of the program, made first at start-up.
extern TMainForm* MainForm;
