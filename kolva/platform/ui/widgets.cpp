#include "kolva/platform/ui/widgets.h"
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMetaProperty>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>

namespace kolva::ui {

namespace {
// A cell's editor hands over what was typed in it; one left without typing writes nothing. A
// value the model refuses (it has told the user why, often in a box) is edited again in the same
// cell once the editor is closed: the next typing goes there, not to whatever the window would
// focus when it gets the keyboard back.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->isModified()) return;
        const QByteArray property = editor->metaObject()->userProperty().name();
        if (property.isEmpty()) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (model->setData(index, editor->property(property.constData()), Qt::EditRole)) return;
        QAbstractItemView* view = view_;
        const QPersistentModelIndex cell(index);
        QMetaObject::invokeMethod(
            view,
            [view, cell] {
                if (!cell.isValid() || !view->isVisible()) return;
                view->setCurrentIndex(cell);
                view->edit(cell);
            },
            Qt::QueuedConnection);
    }

private:
    QAbstractItemView* view_;
};
} // namespace

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QStatusBar* makeStatusBar(QWidget* parent) {
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    return bar;
}

QPlainTextEdit* makeReceiptView(QWidget* parent, const char* name, int columns, int minHeight) {
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Lucida Console"), 8);
    if (!QFontDatabase::hasFamily(font.family())) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(8);
    view->setFont(font);
    view->setMinimumSize(QFontMetrics(font).horizontalAdvance(QString(columns, QLatin1Char('M'))) + 24,
                         minHeight);
    return view;
}

int charsWidth(const QWidget* widget, int chars) {
    return widget->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('X')));
}

void showChars(QLineEdit* edit, int chars) {
    // The frame and the text margins of a line edit come on top of the text.
    const QMargins margins = edit->textMargins();
    edit->setMinimumWidth(charsWidth(edit, chars) + margins.left() + margins.right() + 12);
}

QTableView* makeGrid(QWidget* parent, const char* name, QAbstractItemModel* model) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setItemDelegate(new CellDelegate(grid));
    grid->verticalHeader()->hide();
    return grid;
}

void fitColumn(QTableView* grid, int column, const QString& sample) {
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    grid->setColumnWidth(column, qMax(grid->fontMetrics().horizontalAdvance(sample) + margins + 8,
                                      grid->horizontalHeader()->sectionSizeHint(column)));
}

} // namespace kolva::ui
