#pragma once
// AboutBoxUnit: the "Info" dialog with the product, its maker and web address.
#include <QDialog>

class QFrame;
class QLabel;
class TBitBtnXP;

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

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
};

// The About dialog of the program, made at start-up.
extern TAboutBox* AboutBox;
