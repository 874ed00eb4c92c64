#pragma once
// AboutBoxUnit: the "Info" dialog with the product, its maker and web address.
#include "TMadeOnFirstUse.h"

#include <QDate>
#include <QDialog>

class QFrame;
class QLabel;
class TBitBtnXP;

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // StartDay: the day the program started, whose year the rights notice
    // shows.
    explicit TAboutBox(QWidget* parent = nullptr, QDate StartDay = QDate::currentDate());

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Copyright;
    QLabel* Comments;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    TBitBtnXP* BitBtnXP1;
    TBitBtnXP* BitBtn1;

    // The maker's web address that the web button shows and opens.
    static QString WebAddress();

    void FormCreate(QObject* Sender);
    void BitBtnXP1Click(QObject* Sender);

    // Centred on the screen before each showing, the first included.
    void setVisible(bool visible) override;

private:
    QDate FStartDay;
};

// The About dialog of the program: made when it is first shown, then kept
// until the program ends.
extern TMadeOnFirstUse<TAboutBox> AboutBox;
