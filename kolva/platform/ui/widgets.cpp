#include "kolva/platform/ui/widgets.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/ui/row_table_model.h"
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>

namespace kolva::ui {

namespace {
constexpr const char* CellBoxCaption = "kolvaCellBoxCaption";

// A cell's editor hands over what was typed in it; one left without typing writes nothing, except
// Enter on an empty number cell whose column stores 0 for it. Text that is not a number, in a
// number column, is refused with a message before the model sees it. A value refused here or by the model
// (which has told the user why, often in a box) is edited again in the same cell once the editor is closed:
// the next typing goes there, not to whatever the window would focus when it gets the keyboard back.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const auto* rows = qobject_cast<const RowTableModel*>(model);
        const GridColumn* column = rows ? &rows->column(index.column()) : nullptr;
        const bool number = column && column->kind == GridColumn::Number;
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const QString typed = line->text().trimmed();
            const bool enter = line->property(EnterPressed).toBool();
            if (number && column->zeroWhenEmpty && typed.isEmpty() && (enter || line->isModified())) {
                if (!model->setData(index, QStringLiteral("0"), Qt::EditRole)) editAgain(index);
                return;
            }
            if (!line->isModified()) return;
            if (number && !isNumber(typed)) {
                dialogs().warning(boxCaption(), notANumber(typed, column->header));
                editAgain(index);
                return;
            }
        }
        const QByteArray property = editor->metaObject()->userProperty().name();
        if (property.isEmpty()) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (!model->setData(index, editor->property(property.constData()), Qt::EditRole)) editAgain(index);
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) editor->setProperty(EnterPressed, true);
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    static constexpr const char* EnterPressed = "kolvaEnterPressed";

    // As the grid's model reads a number: thousands points dropped, a decimal comma.
    static bool isNumber(QString typed) {
        typed.remove(QLatin1Char('.'));
        return text::parseAmount(typed).has_value();
    }
    // One full stop at the end, also after a column name that ends with one ("Quant.").
    static QString notANumber(const QString& typed, const QString& header) {
        QString text = QStringLiteral("Digite um número em \"%1\"").arg(header);
        if (!header.endsWith(u'.')) text += u'.';
        if (typed.isEmpty()) return text;
        return QStringLiteral("\"%1\" não é um número. ").arg(typed) + text;
    }

    QString boxCaption() const {
        const QString caption = view_->property(CellBoxCaption).toString();
        return caption.isEmpty() ? view_->window()->windowTitle() : caption;
    }

    void editAgain(const QModelIndex& index) const {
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

    QAbstractItemView* view_;
};
} // namespace

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

void setCellBoxCaption(QTableView* grid, const QString& caption) {
    grid->setProperty(CellBoxCaption, caption);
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
