#pragma once
// MainUnit: the main window with its tool panel, option controls and view.
// One class over files by concern:
//   MainUnit.cpp          making the controls and connecting them, the
//                         window's life, its keys, the option handlers;
//   MainUnit_View.cpp     the view: its composition into the buffer, zoom;
//   MainUnit_Placing.cpp  placing bubbles, deleting and editing the last one;
//   MainUnit_Edit.cpp     the edit mode and the undo history;
//   MainUnit_Files.cpp    opening and saving pictures, the other ways in and
//                         out, projects.
#include "BubbleDrag.h"
#include "TBubble.h"
#include "TDib.h"
#include "TFileDialog.h"
#include "TFontDialog.h"
#include "TMadeOnFirstUse.h"
#include "TPage.h"
#include "TailHandles.h"
#include "ViewComposer.h"
#include "ViewFrame.h"
#include "ZoomAnchor.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QPrinter;
struct TProject;
struct TProjectReading;
class QCheckBox;
class QComboBox;
class QColorDialog;
class QFrame;
class QLabel;
class QPainter;
class QScrollArea;
class QStatusBar;
class TBitBtnXP;
class TDynaArray;
class TInPlaceTextEditor;
class TPaintBox;
class TRxSpinEdit;
class TShape;
enum class TWindowCommand;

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
    QCheckBox* EditModeCheck;  // "Blasen bearbeiten": the edit mode
    QComboBox* KindCombo;      // the kind of new bubbles
    TBitBtnXP* UndoBtn;        // "Rückgängig"
    TBitBtnXP* RedoBtn;        // "Wiederholen"
    QStatusBar* StatusBar1;
    // At the foot of the window: whom the option controls speak for, the
    // page or the selected bubbles.
    QLabel* StyleModeLabel = nullptr;
    QScrollArea* ScrollBox1;
    TPaintBox* PaintBox1;
    // The dialogs are made when first used, not with the window: the first
    // frame shows none of them (TMadeOnFirstUse.h).
    TMadeOnFirstUse<TFileDialog> OpenDialog1;
    TMadeOnFirstUse<TFileDialog> SaveDialog1;
    TMadeOnFirstUse<QColorDialog> ColorDialog1;
    TMadeOnFirstUse<TFontDialog> FontDialog1;

    // The font dialog's font and colour: those of the bubble texts.
    QFont Font;
    QColor FontColor;

    // The page: the picture, its bubbles, their selection and the history of
    // changes. Tests and other callers may change it through its commands;
    // the window shows every change.
    TPage& Page() { return FPage; }
    const TPage& Page() const { return FPage; }
    // The page's option values: those the controls hold, or, while the
    // controls show the selected bubbles' style, those kept for the page.
    TViewOptions CurrentViewOptions() const;
    // The placing gesture: the body of a new bubble is being dragged, or the
    // body is placed and the next click sets the tip; where the drag began.
    bool Dragging() const { return FDragging; }
    bool AwaitingTip() const { return FAwaitingTip; }
    QPoint Anchor() const { return {FAnchorX, FAnchorY}; }
    // The part of the view last composed, and the view pixel of its
    // top-left pixel.
    const QImage& Buffer() const { return FBuffer; }
    QPoint BufferOrigin() const { return FBufferOrigin; }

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
    // Zooming besides the zoom control; each sets the control's value.
    // Ctrl + wheel over the view: a step of the control per step of the
    // wheel, the picture point under the pointer kept in place.
    void PaintBox1MouseWheel(QObject* Sender, Qt::KeyboardModifiers Shift, int Steps, int X, int Y);
    void ZoomFitKey(QObject* Sender);  // Ctrl+0: the whole picture fits the window
    void Zoom100Key(QObject* Sender);  // Ctrl+1: 100 %

    // The part of the view inside the scroll box's viewport, in view pixels.
    // A window that is not shown yet counts as large as the screen.
    QRect VisibleViewRect() const;

    // The edit mode and the undo history (MainUnit_Edit.cpp).
    void EditModeCheckClick(QObject* Sender);
    void UndoBtnClick(QObject* Sender);
    void RedoBtnClick(QObject* Sender);
    void PaintBox1DblClick(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void PaintBox1KeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift, bool& Handled);
    // --- Pictures in and out besides the two buttons, and projects
    // (MainUnit_Files.cpp) ---
    TBitBtnXP* ProjectOpenBtn = nullptr;   // "Projekt öffnen..."
    TBitBtnXP* ProjectSaveBtn = nullptr;   // "Projekt speichern..."
    TMadeOnFirstUse<QFileDialog> ProjectOpenDialog;  // made when first used
    TMadeOnFirstUse<QFileDialog> ProjectSaveDialog;
    QMenu* PictureMenu = nullptr;          // the picture's context menu
    // The bubble's menu in the edit mode (right click on a bubble, or the
    // menu key with a bubble selected): its kind, its tails.
    TMadeOnFirstUse<QMenu> BubbleMenu;
    QAction* OpenAct = nullptr;            // Ctrl+O: clicks OpenBtn
    QAction* SaveAct = nullptr;            // Ctrl+S: clicks SaveBtn
    QAction* HelpAct = nullptr;            // F1: clicks HelpBtn
    QAction* CopyAct = nullptr;            // Ctrl+C: the selected bubbles in the edit mode, else the picture
    QAction* PasteAct = nullptr;           // Ctrl+V: bubbles in the edit mode, else a picture
    QAction* CopyPictureAct = nullptr;     // the picture's menu: the picture
    QAction* PastePictureAct = nullptr;
    QAction* PrintAct = nullptr;           // Ctrl+P
    QAction* ProjectOpenAct = nullptr;     // Ctrl+Shift+O
    QAction* ProjectSaveAct = nullptr;     // Ctrl+Shift+S
    QAction* MenuAct = nullptr;            // Menu key, Shift+F10: the picture's menu

    // Opens a picture or project file as a confirmed open dialog does.
    void OpenPictureFile(const QString& FileName);
    // Opens the file once the message loop runs, after the window is shown.
    void OpenAtStart(const QString& FileName);
    // Takes the picture in place of the current one, discards every bubble,
    // ends any placing and redraws; one step of the history.
    void InstallPicture(TDib Picture);
    void PastePicture();
    void CopyPicture();
    void PrintPicture();
    void ProjectOpenBtnClick(QObject* Sender);
    void ProjectSaveBtnClick(QObject* Sender);
    // The printer that printing uses and keeps between prints.
    QPrinter* Printer();

signals:
    // A handler has redrawn the view: a direct call of PaintBox1Paint, not
    // one of the paint event.
    void Redrawn();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public:
    // Placed before it is first mapped: it appears once, at its place.
    void setVisible(bool visible) override;

private:
    // State of the window. The page first: the names below are views onto it.
    TPage FPage;
    const TDib& FPicture;            // the current picture, the page's
    const TDynaArray* FBubbles = nullptr; // the page's bubbles, oldest first; null outside FormCreate .. FormDestroy
    const PBubble& FCurrent;         // the current element of FBubbles: the newest bubble
    bool FDragging = false;          // the body of a new bubble is being dragged
    bool FAwaitingTip = false;       // the body is placed; the next click sets the tip
    std::int32_t FAnchorX = 0;       // view point where the drag began
    std::int32_t FAnchorY = 0;
    QImage FBuffer;                  // the part of the view last composed
    QPoint FBufferOrigin;            // the view pixel (device pixels) of FBuffer's top-left pixel

    // The window's own handlers redraw as each of them says; while one runs
    // (FOwnChanges > 0), a change of the page does not redraw by itself.
    int FOwnChanges = 0;
    struct TOwnChange {
        explicit TOwnChange(int& Depth) : FDepth(Depth) { ++FDepth; }
        ~TOwnChange() { --FDepth; }
        TOwnChange(const TOwnChange&) = delete;
        TOwnChange& operator=(const TOwnChange&) = delete;
        int& FDepth;
    };
    // Told by the page after every change.
    void PageChanged();
    // The bubbles as composing reads them.
    const TDynaArray& BubblesToCompose() const;

    void CreateControls();
    // Gives the dialogs their makers.
    void PrepareDialogs();
    void ConnectHandlers();
    void ChooseColour(TShape* Shape);
    // A view coordinate in picture pixels at the zoom of this moment.
    std::int32_t ToPicture(std::int32_t v) const;
    // The shape of the bubble being placed: from the press point to the view
    // point, tip there; or as it is with the tip at the view point.
    TBubbleShape PlacedShape(std::int32_t X, std::int32_t Y) const;
    TBubbleShape ShapeWithTip(std::int32_t X, std::int32_t Y) const;
    // The text dialog showing the bubble's text; the text it gives.
    TKeptText AskBubbleText(TBubbleId Id);
    // The text dialog's memo as a bubble keeps it.
    static TKeptText TextFromDialog();
    // The option values as the controls hold them now.
    TViewOptions ControlOptions() const;
    void FitOuterSize();
    // Composes the view: into the paint event's canvas when there is one,
    // else into the buffer, then repaints what changed.
    void ComposeView(QPainter* canvas);
    // An action of the window for a command of its key table (WindowKeys.h).
    QAction* WindowKey(TWindowCommand Command, const QString& Text);
    // True when it has dealt with the event: a key of the window's table
    // pressed in one of its controls goes to the window, not the control.
    bool FilterWindowKeys(QObject* watched, QEvent* event);
    // The picture at its own size with its bubbles, as saving writes it; a
    // null image after telling the user, with NotDone ("Das Bild wurde nicht
    // gespeichert."), when it is too large to compose.
    QImage ComposedPicture(const QString& NotDone);

    // Pictures in and out, projects (MainUnit_Files.cpp).
    void CreateFileWays();
    // True when it has dealt with the event (the picture's menu).
    bool FilterFileWays(QObject* watched, QEvent* event);
    void ConnectFileWays();
    // "Konnte das Bild nicht laden.", with Detail (which file, and why) as
    // its second line.
    void ShowLoadFailure(const QString& Detail);
    // Opens a picture's encoded bytes as files are opened, or else (no
    // bytes) takes the image; tells the user when that fails.
    void OpenPictureData(const QByteArray& Bytes, const QImage& Image);
    void OpenProjectFile(const QString& FileName);
    void ApplyProject(TProjectReading& Reading);
    TProject CurrentProject() const;
    void ShowSavedInStatusBar(const QString& FileName);
    void ShowPictureMenu(const QPoint& GlobalPos);
    std::shared_ptr<QPrinter> FPrinter;  // made on first use

    // The edit mode and the undo history (MainUnit_Edit.cpp).
    void CreateEditControls();
    void ConnectEditHandlers();
    bool EditModeOn() const;
    // Shift or Ctrl held: a click adds a bubble to the selection or takes it
    // out, a rubber band adds to the selection.
    void EditMouseDown(int X, int Y, Qt::KeyboardModifiers Shift = {});
    void EditMouseMove(int X, int Y);
    void EditMouseUp(int X, int Y);
    // What a press at the view point would take.
    TGrab GrabUnder(int X, int Y) const;
    // The dragged part follows the pointer (the other selected bubbles move
    // with a dragged body); whether the bubble changed.
    bool FollowPointer(int X, int Y);
    // The rubber band's corner follows the pointer, and the selection the band.
    bool FollowRubberBand(int X, int Y);
    bool IsSelected(TBubbleId Id) const;
    void SelectAll();
    // The first selected bubble's place in the drawing order, -1 for none;
    // selects the bubble at a place (none for -1).
    int SelectedIndex() const;
    void SelectIndex(int Index);
    // After an undo or redo in the edit mode, the bubble it changed is selected.
    void SelectStepBubble();
    void ReorderSelected(TOrderStep Step);
    void DeleteSelected();
    // The handles of the selected bubbles, over the view, in view pixels.
    void PaintEditHandles(QPainter& Canvas);
    void UpdateUndoButtons();

    // The option controls for the page or for the selection (MainUnit_Style.cpp).
    void CreateStyleControls();
    // Whether the controls show the selected bubbles' style.
    bool ControlsShowSelection() const;
    // The controls show whom they speak for now: after every change of the
    // page and of the edit mode.
    void SyncStyleControls();
    void ShowOptionsInControls(const TViewOptions& Options);
    // Gives the selected bubbles the values as their own, one step; false
    // when the controls speak for the page.
    bool GiveSelectionStyle(const TBubbleStyle& Given);
    // The menu's bubbles get the style as theirs (none: the page's).
    void SetMenuBubblesStyle(const std::optional<TBubbleStyle>& Style);
    std::vector<TBubbleId> MenuBubbles() const;
    // Each bubble's look as Change makes it, all as one step; false when
    // nothing was applied.
    bool ChangeLooks(const std::vector<TBubbleId>& Ids, const std::function<void(TBubbleLook&)>& Change);
    std::optional<TBubbleStyle> FPageStyle;   // the page's values while the controls show a selection
    TViewOptions FPageText;                   // the text layout of the controls' options (no control shows it)
    std::optional<TBubbleStyle> FCopiedStyle; // "Stil kopieren"

    // Copies of bubbles (MainUnit_Copies.cpp).
    void ConnectCopies();
    // The selected bubbles in the drawing order; none outside the edit mode.
    std::vector<TKeptBubble> SelectedBubbles() const;
    // The copies onto the page, moved off bubbles they would lie exactly
    // over, as one step, selected; false outside the edit mode.
    bool PlaceCopies(std::vector<TKeptBubble> Copies);
    void DuplicateSelected();
    // Ctrl+C in the edit mode with bubbles selected: they go to the
    // clipboard, with a picture of them. False when there is nothing to copy.
    bool CopyBubbles();
    // Ctrl+V in the edit mode with bubbles on the clipboard: they come onto
    // the page. False when there are none or the edit mode is off.
    bool PasteBubbles();

    // One bubble's tools (MainUnit_Bubble.cpp).
    void CreateBubbleControls();
    TBubbleKind NewBubbleKind() const;
    // Tail: the tail under the pointer (0 the bubble's own), -1 for none.
    void ShowBubbleMenu(TBubbleId Id, int Tail, const QPoint& GlobalPos);
    void ShowMenuOfSelection();
    void SetMenuBubbleKind(TBubbleKind Kind);
    // "Stil der Seite übernehmen", "Stil kopieren", "Stil einfügen".
    void AddStyleEntries(QMenu* Menu);
    void RemoveMenuTail();
    void StraightenMenuTail();
    void BeginAddingTail();
    bool FollowAddedTail(int X, int Y);
    // Keep: the new tail stays where it is (one step); else it goes.
    void EndAddingTail(bool Keep);
    void EscapeKey();
    // A press on a tail handle of a selected bubble begins dragging it.
    bool PressOnTail(int X, int Y);
    // The selected bubble with a tail handle under the view point, and the
    // handle; None when there is none.
    TBubbleId TailHandleUnder(int X, int Y, TTailGrab& Grab) const;
    bool FollowTail(int X, int Y);
    bool OverTailHandle(int X, int Y) const;
    void RightPressInEditMode(int X, int Y);
    TBubbleId FMenuBubble = TBubbleId::None; // the bubble whose menu was shown last
    int FMenuTail = -1;                      // and the tail under the pointer then
    bool FAddingTail = false;                // a new tail's tip follows the pointer
    std::optional<TTailGrab> FTailGrab;      // the part of a tail the edit mode drags
    TBubbleLook FTailLookBefore;             // the dragged bubble's look when the drag began

    // A bubble's text (MainUnit_Text.cpp).
    TViewOptions BubbleViewOptions(TBubbleId Id) const; // the page's options with the bubble's style
    void AddTextMenu(QMenu* Menu);                      // the bubble menu's text entries
    void UpdateTextMenu(QMenu* Menu, TBubbleId Id);
    // Change sets a value in the style of each of the menu's bubbles; it gets
    // the options of the bubble the menu was opened on.
    void ChangeMenuBubbleStyle(const std::function<void(TBubbleStyle&, const TViewOptions&)>& Change);
    void FitMenuBubbleToText();
    void OpenTextEditor(TBubbleId Id); // the in-place editor over the bubble
    void ConfirmTextEditor();          // keeps the text of an open in-place editor
    std::span<const TBubbleLook> LooksToCompose();
    TInPlaceTextEditor* FTextEditor = nullptr;       // made on first use, a child of the view
    TBubbleId FTextBubble = TBubbleId::None;         // the bubble whose text it edits
    std::vector<TBubbleLook> FLooksWhileEditing;

    bool FPlaced = false;           // placed on the screen before its first showing
    bool FActivatedOnce = false;    // the frame is known by the first activation
    std::vector<QMetaObject::Connection> FConnections; // controls to handlers
    TCanvasState FCanvasState;  // what the buffer's canvas carries between frames
    TCanvasState FDeviceCanvasState; // the same, while the view is composed at device pixels
    TViewCaches FViewCaches;    // texts and figures cached from frame to frame
    TViewFrame FViewFrame;      // what the last frame drew into FBuffer
    bool FHandlesShown = false; // the last direct redraw showed the edit mode's handles
    bool FBufferShown = false;  // a direct redraw is showing the frame it composed
    QSize FFailedView;          // the view size whose buffer could not be had
    std::optional<TPointerDrag> FPointerDrag; // the part of a bubble the edit mode drags
    // A rubber band from a press on an empty place, in view pixels, and the
    // selection it adds to.
    struct TRubberBand {
        QPoint From;
        QPoint To;
        std::vector<TBubbleId> Before;
    };
    std::optional<TRubberBand> FRubberBand;
    // The zoom and picture whose size the view has; a new zoom keeps a
    // picture point in its place (FZoomAnchor keeps it in picture
    // coordinates): the one at the viewport's centre, or the one FZoomKeep
    // names (view point before, viewport point).
    std::int32_t FViewZoom = 0;
    const void* FViewPicture = nullptr;
    TZoomAnchor FZoomAnchor;
    bool FZoomKeepSet = false;
    QPointF FZoomKeepBefore;
    QPointF FZoomKeepAt;
    void SetZoomKeeping(std::int32_t Zoom, QPointF Before, QPointF At);
    // A new picture is shown from its top-left corner.
    void ShowNewPicture();

    // Smooth edges and the shadow's colour, opacity and blur
    // (MainUnit_Drawing.cpp): object names SmoothCheck, ShadowColorShape,
    // ShadowOpacityEd, ShadowBlurEd.
    QCheckBox* SmoothCheck = nullptr;
    TShape* ShadowColorShape = nullptr;
    TRxSpinEdit* ShadowOpacityEd = nullptr;
    TRxSpinEdit* ShadowBlurEd = nullptr;
    void CreateDrawingControls();
    void ReadDrawingOptions(TViewOptions& Options) const;
    TViewOptions DrawingOptionsOfControls() const;
    void ShowDrawingOptions(const TViewOptions& Options);
};

// The main window of the program, made first at start-up.
extern TMainForm* MainForm;
