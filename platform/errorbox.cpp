/*
 * Runs a piece of work and turns the exceptions it throws into a modal message, or into silence.
 */
#include "platform/errorbox.h"

#include "platform/apptitle.h"
#include "platform/errors.h"

#include <QMessageBox>

QString withPeriod(const QString &message)
{
    if (message.isEmpty() || message.back() <= QLatin1Char('.'))
        return message;
    return message + QLatin1Char('.');
}

void showErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, withPeriod(message), QMessageBox::Ok, parent);
    // Left to itself, Qt would guess the format and render a message that looks like HTML.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void showingErrors(QWidget *parent, const std::function<void()> &work)
{
    // The std::exception handler must stay last, as the types caught before it derive from it.
    try {
        work();
    } catch (const SilentAbort &) {
    } catch (const UserError &error) {
        showErrorBox(parent, error.text());
    } catch (const std::bad_alloc &) {
        showErrorBox(parent, QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        showErrorBox(parent, QString::fromLocal8Bit(error.what()));
    }
}
