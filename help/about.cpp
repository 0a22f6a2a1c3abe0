/*
 * Builds the about box and answers its mouse and keys. The constructor sets colour, font and size
 * before it makes the labels and the button, and the box's places are fixed pixel coordinates that
 * have to agree with one another. The home page address is both the text of a label and the target
 * opened when it is clicked: the event filter spots the click and hands it to the click handler.
 * Keys pass through one override before QDialog sees them.
 */
#include "help/about.h"

#include "platform/apptitle.h"
#include "platform/fonts.h"
#include "platform/shell.h"

#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

// The extern declaration in the header gives this const linkage outside its own file; a const at
// namespace scope would otherwise be private to it.
const QString HomePageAddress = QStringLiteral(CORVANA_HOME_PAGE);

namespace {

// Shared by the box and its labels, so that the labels' filled rectangles do not show against the
// background.
const QColor BoxColour(0, 0, 160);

QFont arialFont(int pixelSize)
{
    QFont font;
    // Liberation Sans and Nimbus Sans share Arial's metrics, so the lines keep their widths.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("DejaVu Sans")});
    // Pixels, not points: the labels stand at fixed pixel positions, so the text must not grow
    // with the screen's resolution setting.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Every label paints its own rectangle in the box's colour, as the text sits on it.
QLabel *makeLabel(QWidget *box, const char *name, const QString &text, const QPoint &at, const QFont &font,
                  const QColor &colour)
{
    auto *label = new QLabel(text, box);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, BoxColour);
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // A child label leaves its background unpainted by default, and the Window colour set above
    // would have no effect.
    label->setAutoFillBackground(true);
    label->setFocusPolicy(Qt::NoFocus);
    label->move(at);
    // Comes after the font, since the size is worked out from text and font together. Callers that
    // wrap their text replace this size with a fixed one.
    label->adjustSize();
    return label;
}

}

// CustomizeWindowHint turns off the default window decorations, so the title and the close button
// have to be asked for by name.
TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About this Program"));
    // Child widgets without a font of their own, such as the OK button, inherit this one.
    setFont(pGothicFont(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, BoxColour);
    setPalette(palette);
    setAutoFillBackground(true);
    // Taller than the original box by the credits under the OK button.
    setFixedSize(329, 246);

    createLabels();
    createButton();
    // A fixed place on the screen, not centred over the main window.
    move(354, 164);
}

void TAboutBox::createLabels()
{
    Label1 = makeLabel(this, "Label1", ApplicationTitle + QStringLiteral(" (CRVN)"), QPoint(40, 16), arialFont(16),
                       QColor(255, 255, 0));
    Label2 = makeLabel(this, "Label2", QStringLiteral("Version " CORVANA_VERSION), QPoint(136, 40), arialFont(13),
                       QColor(255, 0, 0));
    Label3 = makeLabel(this, "Label3", QStringLiteral("by the Corvana team"), QPoint(96, 64), arialFont(13),
                       QColor(0, 255, 255));

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 313, 153);
    // The frame lies over Label1 to Label3, which were made before it, and lets the mouse through
    // to what is beneath. Label5 is made later and so lies above it.
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label4 = makeLabel(this, "Label4",
                       QStringLiteral("このソフトは(勿論)フリーウェアです...が、気に入ったらホームページに"
                                      "設置してある掲示板にでも書き込んでください。"),
                       QPoint(16, 88), gothicFont(12), Qt::white);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Replaces the one-line size makeLabel() gave. The text ends at 16 + 297 = 313, inside the
    // frame's right edge at 321, and at 88 + 41 = 129, above the next row at 136.
    Label4->setFixedSize(297, 41);

    Label6 = makeLabel(this, "Label6", QStringLiteral("ホームページ:"), QPoint(16, 136), pGothicFont(12),
                       QColor(255, 128, 255));
    Label5 = makeLabel(this, "Label5", HomePageAddress, QPoint(96, 136), pGothicFont(12), QColor(0, 255, 255));
    Label5->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so its events are watched through eventFilter().
    Label5->installEventFilter(this);

    Credits = makeLabel(this, "Credits",
                        QStringLiteral("辞書は Debian のパッケージから読みます: EDICT © EDRDG と FreeDict 英日"
                                       "（Wiktionary より）、ともに CC BY-SA 3.0。WordNet 3.0 © Princeton "
                                       "University。MeCab の IPA 辞書 © NAIST。mythes-en-us。"),
                        QPoint(8, 195), pGothicFont(11), Qt::white);
    Credits->setWordWrap(true);
    Credits->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The button ends at 168 + 25 = 193 and the credits run from 195 to 245, in a box 246 high:
    // longer credits need a taller box.
    Credits->setFixedSize(313, 50);
}

void TAboutBox::createButton()
{
    // The desktop theme's icon is used where it has one, otherwise the built-in picture.
    BitBtn1 = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-ok"), QIcon(QStringLiteral(":/data/glyphs/ok.svg"))),
                              QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(128, 168, 75, 25);
    BitBtn1->setDefault(true);
    BitBtn1->setFocus();
    // accept() ends the modal loop and hides the box without deleting it, so it can be shown
    // again.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::Label5Click(QObject *)
{
    openWithSystem(QUrl(HomePageAddress), this);
}

// A click is a press and a release over the label, as with a button.
bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the release to the widget that took the press, so a release seen here began on the
    // label.
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is in the label's own coordinates, as is rect(). Dragging off the label
        // before letting go therefore cancels the click.
        if (mouse->button() == Qt::LeftButton && Label5->rect().contains(mouse->position().toPoint()))
            Label5Click(Label5);
    }
    return QDialog::eventFilter(watched, event);
}

// The box has no Cancel button, so Esc leaves it open; OK, Enter and the close box close it.
void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    // QDialog's own handler would reject() the box on this key, so the key must not reach it. The
    // accept() here is the event's, marking the key as handled, not the dialog's.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
