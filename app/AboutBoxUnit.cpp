/*
 * Builds the fixed-size info dialog. A bevelled beige panel holds a picture, the product and
 * rights labels, and a button that opens the web address in the desktop's browser; an OK button
 * below the panel accepts the dialog. The constructor places every child at absolute positions and
 * only then calls FormCreate, which puts the stored start day's year into the rights notice. Each
 * showing is centred first by setVisible.
 */
#include "AboutBoxUnit.h"

#include "FormFont.h"
#include "TBitBtnXP.h"
#include "WindowPlacement.h"

#include <QDate>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

#ifndef PLAUDERWOLKE_WEB_ADDRESS
#error "PLAUDERWOLKE_WEB_ADDRESS must be set by the build"
#endif

// Shared instance; the main window's about button runs it modally through AboutBox->exec().
TMadeOnFirstUse<TAboutBox> AboutBox;

namespace {

// Makes a top-left aligned child label at a fixed geometry. Only with wrap set do long captions
// break within the geometry's width, which the two multi-line texts need for their 56-pixel-high
// boxes.
QLabel* text(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
             bool wrap)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent, QDate StartDay)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      FStartDay(StartDay)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    // Closing this dialog never counts towards ending the application, even when it is the last
    // visible window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(FormFont());

    // The panel: a lowered outer and a raised inner bevel on a warm beige.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 649, 385);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    QPalette beige = Panel1->palette();
    beige.setColor(QPalette::Window, QColor(240, 202, 166));
    beige.setColor(QPalette::WindowText, Qt::black);
    Panel1->setPalette(beige);
    // Without this the beige Window colour would not be painted behind the children.
    Panel1->setAutoFillBackground(true);
    auto* innerBevel = new QFrame(Panel1);
    innerBevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    innerBevel->setLineWidth(1);
    // Two pixels narrower and lower than the 649 by 385 panel and offset by one, so it sits just
    // inside the sunken line and the two bevels form a double edge.
    innerBevel->setGeometry(1, 1, 647, 383);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(16, 40, 306, 322);
    // The picture is stretched to 306 by 322 whatever its own size.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/plauderwolke/about.jpg")));

    ProductName = text(Panel1, "ProductName", QStringLiteral("Foto-Plauderwolke 1.0"), {8, 8, 320, 28}, false);
    QFont productFont(QStringLiteral("Arial Narrow"));
    productFont.setPixelSize(24);
    productFont.setBold(true);
    ProductName->setFont(productFont);
    // Resizes the label to its text in the new font, replacing the 320 by 28 given to the helper.
    ProductName->adjustSize();

    // The four X characters are a marker that FormCreate replaces with the start year; changing
    // them here stops that replacement.
    Copyright = text(Panel1, "Copyright",
                     QStringLiteral("Copyright © XXXX NOR-VEL. Alle Rechte vorbehalten."),
                     {336, 40, 300, 16}, false);
    Comments = text(Panel1, "Comments",
                    QStringLiteral("Die Foto-Plauderwolke setzt Sprechblasen wie im Comic auf Ihre "
                                   "Fotos: Blase aufziehen, Pfeil setzen, Text eingeben – fertig "
                                   "ist das Bild mit Witz."),
                    {336, 64, 300, 56}, true);
    Label1 = text(Panel1, "Label1", QStringLiteral("Dieses Programm ist Freeware."), {336, 132, 300, 16}, false);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = text(Panel1, "Label2", QStringLiteral("Weitergeben ist ausdrücklich erwünscht."),
                  {336, 152, 300, 16}, false);
    Label3 = text(Panel1, "Label3",
                  QStringLiteral("Neuigkeiten, weitere Programme und Antworten auf Ihre Fragen "
                                 "finden Sie auf unserer Webseite. Ein Klick auf die Schaltfläche "
                                 "öffnet sie im Browser."),
                  {336, 176, 300, 56}, true);

    // The button's caption is the web address itself, the same text the click opens.
    BitBtnXP1 = new TBitBtnXP(bkCustom, WebAddress(), Panel1);
    BitBtnXP1->setObjectName(QStringLiteral("BitBtnXP1"));
    BitBtnXP1->SetGlyph(QIcon(QStringLiteral(":/plauderwolke/web.png")));
    BitBtnXP1->setGeometry(336, 240, 169, 25);
    connect(BitBtnXP1, &QPushButton::clicked, this, [this] { BitBtnXP1Click(BitBtnXP1); });

    // Parented to the dialog, not the panel, so it sits below the panel, which ends at y 393.
    BitBtn1 = new TBitBtnXP(bkOK, QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(241, 404, 181, 37);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    // Room for the panel (8 + 649 + 7) and the OK button (404 + 37 + 12); the user cannot resize.
    setFixedSize(664, 453);
    FormCreate(this);
}

QString TAboutBox::WebAddress()
{
    return QStringLiteral(PLAUDERWOLKE_WEB_ADDRESS);
}

void TAboutBox::FormCreate(QObject*)
{
    // The year of the day the program started.
    QString notice = Copyright->text();
    // When the marker is found, its four characters are removed and the year's digits inserted at
    // the same place. Without a marker the notice stays unchanged.
    const qsizetype at = notice.indexOf(QLatin1String("XXXX"));
    if (at >= 0) {
        notice.remove(at, 4);
        notice.insert(at, QString::number(FStartDay.year()));
        Copyright->setText(notice);
    }
}

void TAboutBox::BitBtnXP1Click(QObject*)
{
    QDesktopServices::openUrl(QUrl(WebAddress()));
}

void TAboutBox::setVisible(bool visible)
{
    // Centring happens before the base class shows the window, so even the first appearance is
    // already centred; hiding leaves the position alone.
    if (visible)
        PlaceCentred(this);
    QDialog::setVisible(visible);
}
