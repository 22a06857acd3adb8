/*
 * Gives a window its look by writing a role into a dynamic property of each control and then
 * setting one style sheet whose selectors test that property. apply() walks the widget tree
 * through mark(), which asks roleOf() for the role and carries down whether an ancestor is a band.
 * Plain controls end the walk at their branch and have their roles removed by unmark(). setBand()
 * only stores a flag that this walk reads, so it has an effect at the next apply().
 */
#include "components/widgets/SkinStyle.h"

#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace {

const char* const RoleProperty = "skinRole";
const char* const BandProperty = "skinBand";

// Every rule names the role property, so a control that apply() did not mark (a plain one) matches nothing
// and is drawn by the platform style as before.
const char* const Sheet = R"QSS(
*[skinRole="window"] { background-color: #e9eef5; }

*[skinRole="band"] { background-color: #000080; border: none; }
QLabel[skinRole="bandLabel"] {
    color: white; background: transparent; font-family: "Verdana"; font-size: 12px; font-weight: bold;
}

QGroupBox[skinRole="on"] { /* a sheet's font is not passed on to children: only the caption turns bold */
    font-weight: bold; color: #1b2b4b;
    border: 1px solid #9fb0c8; border-radius: 4px; margin-top: 8px; padding-top: 4px;
    background-color: #f4f7fb;
}
QGroupBox[skinRole="on"]::title {
    subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0 3px;
}

QPushButton[skinRole="on"] {
    color: #14213d; border: 1px solid #7d8fab; border-radius: 3px; padding: 2px 8px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.5 #e6ecf5, stop:1 #c9d5e6);
}
QPushButton[skinRole="on"]:hover {
    border-color: #3d5f99;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.5 #dde8f7, stop:1 #b7cbe8);
}
QPushButton[skinRole="on"]:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #b7cbe8, stop:1 #eef3fa);
}
QPushButton[skinRole="on"]:focus { border: 1px solid #000080; }
QPushButton[skinRole="on"]:disabled { color: #8c8c8c; border-color: #b9c0ca; background: #e4e7ec; }

QToolButton[skinRole="on"] {
    border: 1px solid #8e9fb8; border-radius: 2px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d3ddeb);
}
QToolButton[skinRole="on"]:hover { border-color: #3d5f99; }
QToolButton[skinRole="on"]:pressed { background: #c3d2e8; }

QLineEdit[skinRole="on"] {
    background: white; color: black; border: 1px solid #8e9fb8; border-radius: 2px; padding: 1px 2px;
    selection-background-color: #000080; selection-color: white;
}
QLineEdit[skinRole="on"]:focus { border-color: #000080; }
QLineEdit[skinRole="on"]:disabled { background: #eceff3; color: #8c8c8c; }

QComboBox[skinRole="on"], LookupComboBox[skinRole="on"] {
    background: white; color: black; border: 1px solid #8e9fb8; border-radius: 2px; padding: 1px 4px;
    selection-background-color: #000080; selection-color: white;
}
QComboBox[skinRole="on"]:focus, LookupComboBox[skinRole="on"]:focus { border-color: #000080; }

QRadioButton[skinRole="on"], QCheckBox[skinRole="on"] { color: #14213d; spacing: 5px; }

QStatusBar[skinRole="on"] { background-color: #f3f5f9; color: #14213d; border-top: 1px solid #b9c4d6; }
QStatusBar[skinRole="on"]::item { border: none; }
QStatusBar[skinRole="on"] QLabel[skinRole="on"] {
    border-right: 1px solid #c6cfdc; padding: 0 4px; background: transparent;
}

QHeaderView[skinRole="on"]::section {
    color: #14213d; padding: 2px 4px; border: none;
    border-right: 1px solid #b9c4d6; border-bottom: 1px solid #9fb0c8;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dbe3ef);
}

QMenu[skinRole="on"] { background-color: white; border: 1px solid #7d8fab; }
QMenu[skinRole="on"]::item { padding: 4px 22px 4px 24px; }
QMenu[skinRole="on"]::item:selected { background-color: #000080; color: white; }
)QSS";

// A widget without the property yields an invalid QVariant, which toInt() turns into 0, so
// untagged widgets are not plain.
bool isPlain(const QWidget* widget)
{
    return widget->property("tag").toInt() == SkinStyle::PlainTag;
}

// The label test comes before the band test: a label flagged with setBand() itself becomes
// "bandLabel", which has a transparent background, and not a filled "band". A button inside a band
// still gets "on", because only labels react to onBand.
QString roleOf(QWidget* widget, bool onBand)
{
    const bool band = widget->property(BandProperty).toBool();
    if (qobject_cast<QLabel*>(widget) && (band || onBand))
        return QStringLiteral("bandLabel");
    if (band)
        return QStringLiteral("band");
    return QStringLiteral("on");
}

// A control tagged plain since an earlier apply() loses the look it had taken, with everything inside it.
void unmark(QWidget* widget)
{
    // Setting an invalid QVariant removes a dynamic property, so the selectors no longer match.
    // findChildren() searches the whole subtree by default, which reaches the nested controls as
    // well.
    widget->setProperty(RoleProperty, QVariant());
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setProperty(RoleProperty, QVariant());
}

// Marks a widget and then its direct children, depth first. The recursion must go level by level,
// since each level needs its own onBand value and a plain widget has to stop the walk for
// everything below it.
void mark(QWidget* widget, bool onBand)
{
    if (isPlain(widget)) {
        unmark(widget);
        return;
    }
    const QString role = roleOf(widget, onBand);
    widget->setProperty(RoleProperty, role);
    // A bare QWidget subclass does not paint a style sheet background unless this attribute is
    // set; without it a band could stay without its fill.
    if (role == QLatin1String("band"))
        widget->setAttribute(Qt::WA_StyledBackground);
    // Once true it stays true further down: a label in a frame in a band still becomes
    // "bandLabel", although the frame itself is "on".
    const bool childrenOnBand = onBand || role == QLatin1String("band");
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        mark(child, childrenOnBand);
}

}

void SkinStyle::setBand(QWidget* widget)
{
    widget->setProperty(BandProperty, true);
}

void SkinStyle::apply(QWidget* window)
{
    // A window that is itself plain is left untouched, including any style sheet it already has.
    if (!window || isPlain(window))
        return;
    // Qt matches property selectors when the sheet is set, so it is set anew over the roles marked now.
    window->setStyleSheet(QString());
    // The window is not passed to mark(), which would give it the role "on" or "band"; its own
    // role is written below. Its band flag still counts for the labels directly inside it.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        mark(child, window->property(BandProperty).toBool());
    window->setProperty(RoleProperty, QStringLiteral("window"));
    // Must come last, after all the roles are written, as the selectors are matched against the
    // properties found now.
    window->setStyleSheet(QLatin1String(Sheet));
}
