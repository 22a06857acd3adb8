/*
 * Keeps a date as text in an edit box, with a drop-down calendar as a second way to enter it. The
 * text is the only copy of the date: setDate() formats into it, and textDate() parses it afresh
 * for date(), isNullDate() and hasValidText(). Focus changes and keys of the box arrive in
 * eventFilter(), which converts date words at once and queues checkText() for later. The calendar
 * is built at its first opening and then reused; a choice in it writes the text and returns the
 * focus to the box.
 */
#include "components/widgets/DateEdit.h"

#include "components/core/Clock.h"
#include "components/core/ComponentTexts.h"
#include "components/core/DateWords.h"
#include "components/widgets/MessageBox.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Family = QStringLiteral("DateEdit");

// A small wall calendar for the drop-down button: a red heading over a white page with a grid of days.
QIcon calendarGlyph()
{
    QPixmap glyph(14, 14);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(QColor(70, 70, 90));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 11, 10);
    painter.fillRect(2, 3, 10, 3, QColor(200, 40, 40));
    painter.setPen(QColor(90, 90, 110));
    // Two rows of three dots, at x 3, 6 and 9 and y 8 and 10, below the red heading.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            painter.drawPoint(3 + column * 3, 8 + row * 2);
    }
    return QIcon(glyph);
}

// The short format with dd and MM relaxed to d and M, so that 1/2/2025 reads as 01/02/2025.
QString relaxedFormat(const QString& format)
{
    // The lookarounds match exactly two letters, so "dd/MM/yyyy" becomes "d/M/yyyy" while day and
    // month names such as "ddd" or "MMMM" stay whole.
    QString relaxed = format;
    relaxed.replace(QRegularExpression(QStringLiteral("(?<![dM])dd(?![dM])")), QStringLiteral("d"));
    relaxed.replace(QRegularExpression(QStringLiteral("(?<![dM])MM(?![dM])")), QStringLiteral("M"));
    return relaxed;
}

}

DateEdit::DateEdit(QWidget* parent)
    : ButtonEdit(QStringLiteral("dateText"), QStringLiteral("calendarButton"), calendarGlyph(), 20, parent)
{
    setButtonName(Family, QStringLiteral("Calendar"));
    // The filter shows this widget the focus and key events of its text box.
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::returnPressed, this, &DateEdit::convertWord);
    connect(m_button, &QToolButton::clicked, this, &DateEdit::showCalendar);
}

QString DateEdit::displayFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year would make 1925 and 2025 look alike.
    format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return format;
}

QDate DateEdit::textDate() const
{
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty())
        return {};
    const QLocale locale;
    const QString format = displayFormat();
    // The date formats are tried before the date words, so a text that reads as a date is never
    // looked up as a word. If all three attempts fail, the result is an invalid date.
    QDate date = locale.toDate(text, relaxedFormat(format));
    if (!date.isValid())
        date = locale.toDate(text, format);
    if (!date.isValid())
        date = DateWords::toDate(text, Clock::today());
    return date;
}

QDate DateEdit::date() const
{
    // Today is also the answer for an empty or unreadable text; a caller that must tell these
    // apart asks hasValidText() first.
    const QDate shown = textDate();
    return shown.isValid() ? shown : Clock::today();
}

void DateEdit::setDate(const QDate& date)
{
    if (date.isValid())
        m_edit->setText(QLocale().toString(date, displayFormat()));
    else
        m_edit->clear();
}

bool DateEdit::isNullDate() const
{
    // An empty text gives an invalid date, which differs from day zero, so an empty field is not a
    // null date here.
    return textDate() == nullDate();
}

bool DateEdit::hasValidText() const
{
    return textDate().isValid();
}

QString DateEdit::text() const
{
    return m_edit->text();
}

void DateEdit::setText(const QString& text)
{
    m_edit->setText(text);
}

void DateEdit::setDialogTitle(const QString& title)
{
    m_dialogTitle = title;
    // Before the first opening the title is only stored, and buildCalendar() calls this method
    // again to apply it. An empty title hides the label so that it takes no room above the
    // calendar.
    if (m_popup) {
        m_popup->setWindowTitle(title);
        m_title->setText(title);
        m_title->setVisible(!title.isEmpty());
    }
}

bool DateEdit::isCalendarShown() const
{
    return m_popup && m_popup->isVisible();
}

// A typed date word gives way to the date it stands for; anything else is left as typed.
void DateEdit::convertWord()
{
    const QString text = m_edit->text();
    if (text.trimmed().isEmpty())
        return;
    const QDate word = DateWords::toDate(text, Clock::today());
    if (word.isValid())
        setDate(word);
}

void DateEdit::checkText()
{
    // Cleared before anything else, so that a focus loss during or after the message can queue a
    // new check.
    m_checkPending = false;
    // The conditions are tested now, not when the check was queued: by this time the field may be
    // hidden, its text changed or the check switched off.
    if (!m_checkOnExit || !isVisible() || m_edit->text().trimmed().isEmpty() || hasValidText())
        return;
    MessageBox::error(ComponentTexts::get(Family, QStringLiteral("Invalid Date")), this);
    m_edit->setFocus(Qt::OtherFocusReason);
    // With the text selected, the next typing replaces the wrong entry.
    m_edit->selectAll();
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        // Runs whatever the reason for the focus loss, and before the check, so a date word is
        // already a date when checkText() looks.
        convertWord();
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening a calendar, a menu or a message box, or switching windows, is no leaving of the field. The
        // check runs once the focus has settled on its new place, which it then takes back.
        const bool leaving = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        // The pending flag keeps a single check in the queue, however many times the focus leaves
        // before it runs.
        if (leaving && m_checkOnExit && !m_checkPending) {
            m_checkPending = true;
            QMetaObject::invokeMethod(this, &DateEdit::checkText, Qt::QueuedConnection);
        }
    } else if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // F4 and Alt+Down open the calendar, and returning true keeps the key from the text box.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier)) {
            showCalendar();
            return true;
        }
    } else if (watched == m_popup && event->type() == QEvent::MouseButtonPress) {
        // A click on our own button while the calendar is open only closes it; it must not open it again.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // An open popup also receives presses outside itself, so the button's place is compared in
        // screen coordinates.
        const QRect button(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
        if (button.contains(mouse->globalPosition().toPoint()))
            m_popup->setAttribute(Qt::WA_NoMouseReplay);
    }
    // The press is not consumed here, so the popup still closes itself in the usual way.
    return QWidget::eventFilter(watched, event);
}

void DateEdit::buildCalendar()
{
    // As a child of this widget the popup is deleted with it, and the Qt::Popup flag makes it
    // close on a press outside.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("calendarPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    m_popup->setFrameShadow(QFrame::Raised);
    m_popup->installEventFilter(this);

    m_title = new QLabel(m_popup);
    m_title->setObjectName(QStringLiteral("calendarTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    auto* today = new QPushButton(m_popup);
    today->setObjectName(QStringLiteral("todayButton"));
    auto* clear = new QPushButton(m_popup);
    clear->setObjectName(QStringLiteral("clearButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(today);
    buttons->addWidget(clear);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);

    // A mouse click gives clicked, while Enter or a double click gives activated. When both arrive
    // for one day, the second merely sets the same date again.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::chooseFromCalendar);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::chooseFromCalendar);
    connect(today, &QPushButton::clicked, this, [this] { chooseFromCalendar(Clock::today()); });
    connect(clear, &QPushButton::clicked, this, &DateEdit::clearFromCalendar);
    // Applies a title that was set before the popup existed; it needs m_title, so it comes after
    // the label is made.
    setDialogTitle(m_dialogTitle);
}

void DateEdit::showCalendar()
{
    if (!m_popup)
        buildCalendar();
    // Texts are read at every opening: the program installs its own after the first fields exist.
    m_popup->findChild<QPushButton*>(QStringLiteral("todayButton"))
        ->setText(ComponentTexts::get(Family, QStringLiteral("Today")));
    m_popup->findChild<QPushButton*>(QStringLiteral("clearButton"))
        ->setText(ComponentTexts::get(Family, QStringLiteral("Clear")));
    // An empty or unreadable text opens the calendar on today, as date() falls back to it.
    m_calendar->setSelectedDate(date());
    // The new texts may change the size, and the placing below needs the final height and width.
    m_popup->adjustSize();

    // The popup opens under the field, or above it when it would pass the bottom of the screen.
    // With the field from y 880 to 900, a popup 200 high and the screen ending at 1039, 1100 is
    // too low, so it goes to 680.
    QPoint place = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (place.y() + m_popup->height() > available.bottom())
            place.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // The qMax keeps the upper bound from falling below the lower one when the popup is wider
        // than the screen; it then starts at the left edge.
        place.setX(qBound(
            available.left(), place.x(), qMax(available.left(), available.right() - m_popup->width())));
    }
    m_popup->move(place);
    m_popup->show();
    // eventFilter() does not count the popup reason as leaving the field, so opening the calendar
    // starts no check.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::hideCalendar()
{
    if (m_popup)
        m_popup->hide();
}

void DateEdit::chooseFromCalendar(const QDate& date)
{
    setDate(date);
    // The popup closes first, so that the focus then goes to the box in the field's own window.
    hideCalendar();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void DateEdit::clearFromCalendar()
{
    // The empty text passes the exit check, but date() reads it as today.
    m_edit->clear();
    hideCalendar();
    m_edit->setFocus(Qt::OtherFocusReason);
}
