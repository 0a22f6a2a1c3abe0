#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

// The maker's home page, set when the program is built; it ends in a slash, and the support
// page lies directly beneath it.
extern const QString HomePageAddress;

// The about box: made the first time the About command shows it, then kept with the main window
// and shown modally, the same every time.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

    void Label5Click(QObject *Sender);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QFrame *Bevel1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label5 = nullptr;
    // Where the dictionary lookups' data comes from, as its licence asks.
    QLabel *Credits = nullptr;
    QPushButton *BitBtn1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createLabels();
    void createButton();
};
