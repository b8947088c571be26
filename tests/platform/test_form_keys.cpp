// What every window does with the keyboard (offscreen, real widgets and real message boxes): an
// edit retyped after a box or reached by an Enter chain takes the new text, a masked edit moves
// on with Enter whatever it holds and keeps what is typed after a click, a grid and a multi-line
// box give Tab back, a button focused by code shows its focus frame, and a window's key preview
// sees each of its own keys once and none of another window's.
#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/widgets.h"
#include "tests/support/focus_shown.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace kolva;

namespace {

// A window with two edits chained by Enter as the program's windows chain theirs (returnPressed
// puts the focus on the next one), a grid and a button, its keys noted by its key preview.
class Window : public ui::Form {
public:
    Window() {
        setKeyPreview(true);
        auto* layout = new QHBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{first, second, grid, button})
            layout->addWidget(w);
        connect(first, &QLineEdit::returnPressed, second, [this] { second->setFocus(); });
        connect(second, &QLineEdit::returnPressed, button, [this] { button->setFocus(); });
        auto* model = new QStandardItemModel(3, 2, grid);
        grid->setModel(model);
        grid->setCurrentIndex(model->index(0, 0));
        show();
        activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
    }
    QLineEdit* first = new QLineEdit(this);
    QLineEdit* second = new QLineEdit(this);
    QTableView* grid = new QTableView(this);
    QPushButton* button = new QPushButton(QStringLiteral("OK"), this);
    QList<int> keys;

protected:
    bool FormKeyDown(QKeyEvent* event) override {
        keys << event->key();
        return event->key() == Qt::Key_F2;
    }
};

// A real box over the window, answered with Enter as a user does; `then` runs as the window
// that opened it does once it is answered, before the window manager activates that window again.
void answeredBox(QWidget& window, const QString& text, const std::function<void()>& then = {}) {
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
    ui::QtDialogs().message(text);
    if (then) then();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(FormKeys, TypingAfterAnErrorBoxReplacesWhatTheEditHeld) {
    Window w;
    // The edit had the focus when the box came: the focus comes back to it.
    w.first->setFocus();
    QTest::keyClicks(w.first, QStringLiteral("ADMIN"));
    answeredBox(w, QStringLiteral("Usuario ou Senha Incorretos"));
    ASSERT_TRUE(w.first->hasFocus());
    QTest::keyClicks(w.first, QStringLiteral("3"));
    EXPECT_EQ(w.first->text(), QStringLiteral("3"));

    // The window puts the focus on another edit by code right after the box.
    w.second->setText(QStringLiteral("1.000,00"));
    answeredBox(w, QStringLiteral("Valor inválido"), [&] { w.second->setFocus(); });
    ASSERT_TRUE(w.second->hasFocus());
    QTest::keyClicks(w.second, QStringLiteral("5,00"));
    EXPECT_EQ(w.second->text(), QStringLiteral("5,00"));

    // Coming back to the window otherwise keeps the cursor where it was.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClicks(w.second, QStringLiteral("0"));
    EXPECT_EQ(w.second->text(), QStringLiteral("5,000"));
}

TEST(FormKeys, AMaskedEditReachedByTheEnterChainIsFilledFromItsStart) {
    Window w;
    w.second->setInputMask(QStringLiteral("99/99/9999"));
    w.second->setText(QStringLiteral("01021990"));
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_Return);
    ASSERT_TRUE(w.second->hasFocus());
    QTest::keyClicks(w.second, QStringLiteral("05031991"));
    EXPECT_EQ(w.second->text(), QStringLiteral("05/03/1991"));
}

// A window that puts the focus on a masked edit and then fills it (loading a record) leaves the
// cursor at the start: typing replaces what was loaded. Once typed in, the cursor is the user's.
TEST(FormKeys, AMaskedEditFilledAfterTheWindowFocusedItIsTypedFromItsStart) {
    Window w;
    w.second->setInputMask(QStringLiteral("000.000.000-00;_"));
    w.button->setFocus();
    w.second->setFocus();
    w.second->setText(QStringLiteral("52998224725"));
    QTest::keyClicks(w.second, QStringLiteral("111"));
    EXPECT_EQ(w.second->text(), QStringLiteral("111.982.247-25"));
    QTest::keyClick(w.second, Qt::Key_End);
    EXPECT_EQ(w.second->cursorPosition(), 14);
}

// Enter presses a focused button as Space does, also a button that is never a dialog's default.
TEST(FormKeys, EnterPressesAFocusedButton) {
    Window w;
    QPushButton* button = ui::makeButton(&w, "btConfirmar", QStringLiteral("Confirmar"));
    w.layout()->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 3);
}

TEST(FormKeys, EnterMovesOnFromAMaskedEditWhateverItHolds) {
    Window w;
    w.second->setInputMask(QStringLiteral("99.999.999/9999-99"));
    for (const char* typed : {"", "12345", "12345678000190"}) {
        SCOPED_TRACE(typed);
        w.second->clear();
        w.second->setFocus();
        QTest::keyClicks(w.second, QString::fromLatin1(typed));
        QTest::keyClick(w.second, Qt::Key_Return);
        EXPECT_TRUE(w.button->hasFocus());
    }
    // The keypad's Enter as well.
    w.second->clear();
    w.second->setFocus();
    QTest::keyClick(w.second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(w.button->hasFocus());
}

TEST(FormKeys, TabLeavesAGrid) {
    Window w;
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
        w.grid->setFocus();
        const QModelIndex current = w.grid->currentIndex();
        QTest::keyClick(w.grid, Qt::Key_Tab, modifiers);
        EXPECT_TRUE(w.button->hasFocus()) << modifiers;
        EXPECT_EQ(w.grid->currentIndex(), current);
        w.grid->setFocus();
        QTest::keyClick(w.grid, Qt::Key_Backtab, modifiers | Qt::ShiftModifier);
        EXPECT_TRUE(w.second->hasFocus()) << modifiers;
    }
}

// A multi-line box on a page: Tab and Ctrl+Tab move on to the button, the page stays and the box
// keeps its text, without a tab character.
TEST(FormKeys, TabAndCtrlTabLeaveAMultiLineBox) {
    Window w;
    auto* pages = new QTabWidget(&w);
    auto* page = new QWidget;
    auto* memo = new QPlainTextEdit(page);
    auto* confirmar = new QPushButton(QStringLiteral("Confirmar Inclusão"), page);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(memo);
    pageLayout->addWidget(confirmar);
    pages->addTab(new QWidget, QStringLiteral("Próximas Contas"));
    pages->addTab(page, QStringLiteral("Contas a Pagar"));
    pages->addTab(new QWidget, QStringLiteral("Contas a Receber"));
    w.layout()->addWidget(pages);
    pages->setCurrentIndex(1);
    QApplication::processEvents();
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
        memo->setPlainText(QStringLiteral("AGU"));
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QStringLiteral("A"));
        QTest::keyClick(memo, Qt::Key_Tab, modifiers);
        EXPECT_TRUE(confirmar->hasFocus()) << modifiers;
        EXPECT_EQ(pages->currentIndex(), 1) << modifiers;
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("AGUA")) << modifiers;
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Backtab, modifiers | Qt::ShiftModifier);
        EXPECT_FALSE(memo->hasFocus()) << modifiers;
        EXPECT_EQ(pages->currentIndex(), 1) << modifiers;
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("AGUA")) << modifiers;
    }
}

// A click to the right of what was typed in a masked edit puts the cursor right after the last
// typed character, in every mask the program uses (dates, hours, phones, postal codes, CPF, CNPJ):
// whether the mask names its blank or leaves it a space, begins with a separator or not, and
// whether the text was typed or loaded whole: what is typed next is kept, and BackSpace
// takes the last typed characters. A click inside the typing places the cursor there.
TEST(FormKeys, TypingAfterAClickInAMaskedEditIsKept) {
    Window w;
    const int rightEnd = w.second->width() - 4;
    struct Case {
        const char* mask;
        const char* before; // typed from the start; "=..." loaded by the window
        int clickAt;        // cursor position clicked; -1: right of the text
        const char* keys;   // '\b' is BackSpace
        const char* shown;
    };
    for (const Case& c : {
             Case{"00/00/0000;_", "", -1, "05031991", "05/03/1991"},
             Case{"00/00/0000;_", "05", -1, "031991", "05/03/1991"},
             Case{"00/00/0000;_", "0503", -1, "1991", "05/03/1991"},
             Case{"00/00/0000;_", "05031991", 3, "04", "05/04/1991"},
             Case{"00/00/0000;_", "=05/03/1991", -1, "\b\b\b\b2000", "05/03/2000"},
             Case{"99:99", "=23:59", -1, "\b\b58", "23:58"},
             Case{"99:99", "=23:59", -1, "1", "23:59"},
             Case{"99:99", "=23:59", -1, "\b\b\b\b1830", "18:30"},
             Case{"99:99", "1", -1, "230", "12:30"},
             Case{"99:99", "12", -1, "30", "12:30"},
             Case{"99:99", "", -1, "0800", "08:00"},
             Case{"99:99", "=23:59", 1, "1", "21:59"},
             Case{"(00)9999-9999;_", "", -1, "1198765432", "(11)9876-5432"},
             Case{"(00)9999-9999;_", "11", -1, "98765432", "(11)9876-5432"},
             Case{"(00)9999-9999;_", "=(11)9876-5432", -1, "\b1", "(11)9876-5431"},
             Case{"99999-000;_", "12345", -1, "678", "12345-678"},
             Case{"000.000.000-00;_", "5299", -1, "8224725", "529.982.247-25"},
             Case{"99.999.999/9999-99;_", "12345678", -1, "000190", "12.345.678/0001-90"},
         }) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.before + " " + c.keys);
        w.second->setInputMask(QString::fromLatin1(c.mask));
        w.second->clear();
        w.second->setFocus();
        w.second->setCursorPosition(0);
        if (c.before[0] == '=')
            w.second->setText(QString::fromLatin1(c.before + 1));
        else
            QTest::keyClicks(w.second, QString::fromLatin1(c.before));
        int x = rightEnd;
        if (c.clickAt >= 0)
            for (x = 0; w.second->cursorPositionAt(QPoint(x, w.second->height() / 2)) < c.clickAt; ++x) {
            }
        QTest::mouseClick(w.second, Qt::LeftButton, {}, QPoint(x, w.second->height() / 2));
        for (const char* k = c.keys; *k; ++k)
            if (*k == '\b')
                QTest::keyClick(w.second, Qt::Key_Backspace);
            else
                QTest::keyClicks(w.second, QString(QLatin1Char(*k)));
        EXPECT_EQ(w.second->displayText().replace(u'_', u' ').toStdString(), c.shown);
    }
}

// A button that the window's code focuses (its Enter chain ends there) is drawn with the focus
// frame that Tab gives it; a click gives none.
TEST(FormKeys, AButtonFocusedByCodeShowsItsFocusFrame) {
    const auto framed = [](QPushButton* b) {
        QStyleOptionButton option;
        option.initFrom(b);
        return option.state.testFlag(QStyle::State_HasFocus) &&
               option.state.testFlag(QStyle::State_KeyboardFocusChange);
    };
    {
        Window w;
        QTest::mouseClick(w.button, Qt::LeftButton);
        EXPECT_TRUE(w.button->hasFocus());
        EXPECT_FALSE(framed(w.button));
    }
    Window w;
    w.second->setFocus();
    QTest::keyClick(w.second, Qt::Key_Return);
    ASSERT_TRUE(w.button->hasFocus());
    EXPECT_TRUE(framed(w.button));
}

// A list reached by Tab is framed, with rows or without; it loses the frame with the focus, and a
// click in a window not worked from the keyboard gives none.
TEST(FormKeys, AListReachedByTabShowsItsFocusFrame) {
    {
        Window w;
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton);
        ASSERT_TRUE(w.grid->hasFocus());
        EXPECT_FALSE(test::focusShown(w.grid));
    }
    for (const int rows : {3, 0}) {
        Window w;
        static_cast<QStandardItemModel*>(w.grid->model())->setRowCount(rows);
        w.second->setFocus();
        QTest::keyClick(w.second, Qt::Key_Tab);
        ASSERT_TRUE(w.grid->hasFocus()) << rows;
        EXPECT_TRUE(test::focusShown(w.grid)) << rows;
        QTest::keyClick(w.grid, Qt::Key_Tab);
        EXPECT_FALSE(test::focusShown(w.grid)) << rows;
        EXPECT_TRUE(test::focusShown(w.button)) << rows;
    }
}

// The frame of a list changes nothing around it: a list that is a pane of a splitter (as the file
// dialog's places are) adds no pane and resizes none, a list in a layout moves nothing; the framed
// list still takes clicks on its rows and on its scroll bar, also where the frame is drawn.
TEST(FormKeys, TheFocusFrameOfAListChangesNothingAroundIt) {
    ui::Form w;
    auto* layout = new QHBoxLayout(&w);
    auto* edit = new QLineEdit(&w);
    auto* splitter = new QSplitter(&w);
    auto* places = new QListView(splitter);
    auto* files = new QListView(splitter);
    auto* list = new QListView(&w);
    auto* button = new QPushButton(QStringLiteral("OK"), &w);
    for (QWidget* x : std::initializer_list<QWidget*>{edit, splitter, list, button})
        layout->addWidget(x);
    QStringList rows;
    for (int i = 0; i < 60; ++i)
        rows << QStringLiteral("Linha %1").arg(i);
    for (QListView* view : {places, files, list})
        view->setModel(new QStringListModel(rows, view));
    w.resize(900, 300);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    const QList<int> panes = splitter->sizes();
    QList<QRect> geometries;
    const QList<QWidget*> all{edit, splitter, places, files, list, button};
    for (QWidget* x : all)
        geometries << x->geometry();
    edit->setFocus();
    QListView* before = nullptr;
    for (QListView* view : {places, files, list}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_TRUE(view->hasFocus());
        EXPECT_TRUE(test::focusShown(view));
        if (before) {
            EXPECT_FALSE(test::focusShown(before));
        }
        before = view;
        EXPECT_EQ(splitter->count(), 2);
        EXPECT_EQ(splitter->sizes(), panes);
        for (qsizetype i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i]->geometry(), geometries[i]) << i;
    }

    // The frame follows the list when the window is resized and stays over its scroll bar, which
    // the list lays out again.
    w.resize(700, 250);
    QApplication::processEvents();
    EXPECT_TRUE(test::focusShown(list));

    // Clicks through the window, where the frame lies over the list's edge.
    QWindow* window = w.windowHandle();
    const QModelIndex second = list->model()->index(1, 0);
    const QRect row = list->visualRect(second);
    QTest::mouseClick(window, Qt::LeftButton, {}, list->viewport()->mapTo(&w, QPoint(0, row.center().y())));
    EXPECT_EQ(list->currentIndex(), second);
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {},
                      bar->mapTo(&w, QPoint(bar->width() - 1, bar->height() * 3 / 4)));
    EXPECT_GT(bar->value(), 0);

    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_FALSE(test::focusShown(list));
    EXPECT_EQ(splitter->count(), 2);
}

TEST(FormKeys, TheKeyPreviewSeesEachKeyOfItsWindowOnceAndNoneOfAnother) {
    Window w;
    w.first->setFocus();
    // F5 goes unhandled up from the edit to the window: seen once on the way.
    QTest::keyClick(w.first, Qt::Key_F5);
    QTest::keyClick(w.first, Qt::Key_F5);
    EXPECT_EQ(w.keys, (QList<int>{Qt::Key_F5, Qt::Key_F5}));
    // Keys rolled over: a second press before the first one's release is seen too.
    w.keys.clear();
    QTest::keyPress(w.first, Qt::Key_F5);
    QTest::keyPress(w.first, Qt::Key_F6);
    QTest::keyRelease(w.first, Qt::Key_F5);
    QTest::keyRelease(w.first, Qt::Key_F6);
    EXPECT_EQ(w.keys, (QList<int>{Qt::Key_F5, Qt::Key_F6}));
    // A handled key goes no further.
    w.first->setText(QStringLiteral("A"));
    QTest::keyClick(w.first, Qt::Key_F2);
    EXPECT_EQ(w.first->text(), QStringLiteral("A"));

    // A box opened from the window answers its own keys.
    w.keys.clear();
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_F5);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Caixa"), QStringLiteral("Aviso"), QMessageBox::Ok,
                    &w);
    box.exec();
    EXPECT_TRUE(w.keys.isEmpty()) << w.keys.size();
}

} // namespace
