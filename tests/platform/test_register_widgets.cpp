// The pieces every register shares: the number edit, the integer-key combo and the row table
// model (flat rows, in-memory search, one bound UPDATE by COD per edit, check-box columns).
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/currency.h"
#include "kolva/platform/ui/key_combo.h"
#include "kolva/platform/ui/number_edit.h"
#include "kolva/platform/ui/row_table_model.h"
#include "tests/support/testdb.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;

namespace {

// setNumber drops the thousands points before parsing: "1.2.3" becomes 123,00. Text that does not
// parse, such as "12A", is shown as typed and gives no value.
TEST(NumberEdit, TextPutInLosesItsPointsAndShowsTwoDecimals) {
    ui::NumberEdit e;
    EXPECT_EQ(e.text(), "0,00");
    struct Case {
        const char* entrada;
        const char* mostra;
        bool numero;
    };
    for (const Case c :
         {Case{"1.100,00", "1100,00", true}, Case{"5,5", "5,50", true}, Case{"-10", "-10,00", true},
          Case{"12A", "12A", false}, Case{"1.2.3", "123,00", true}}) {
        SCOPED_TRACE(c.entrada);
        e.setNumber(c.entrada);
        EXPECT_EQ(e.text(), c.mostra);
        EXPECT_EQ(e.value().has_value(), c.numero);
    }
    e.setNumber("1.234,56");
    // raw is the amount scaled by 10,000: 1234,56 gives 12345600.
    EXPECT_EQ(e.value()->raw(), 12345600);
    e.clearNumber();
    EXPECT_EQ(e.text(), "0,00");
}

TEST(KeyCombo, KeepsAnIntegerKeyWithMinusOneForNone) {
    ui::KeyCombo c;
    EXPECT_EQ(c.key(), -1);
    c.setItems({{7, "SETE"}, {9, "NOVE"}});
    EXPECT_EQ(c.key(), -1);
    c.setKey(9);
    EXPECT_EQ(c.currentText(), "NOVE");
    // Reloading the items keeps key 9 selected even though its text and position changed; a key
    // that is not in the list clears the selection to -1.
    c.setItems({{9, "NOVE!"}, {1, "UM"}}); // reloaded: the chosen key stays
    EXPECT_EQ(c.key(), 9);
    c.setKey(42); // unknown: none
    EXPECT_EQ(c.key(), -1);
    EXPECT_EQ(c.currentIndex(), -1);
}

class RowModel : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        db::Query(testDb(),
                  "insert into produtos (NOME, SEL, REMARCAR, PRECO) values "
                  "('ARROZ', 'S', 0, 10.5), ('arroz integral', NULL, 0, 1234.5), ('FEIJAO', 'N', 0, 7)")
            .exec();
    }
    // Model columns 0 to 3 are SEL, NOME, PRECO and REMARCAR. Only SEL and REMARCAR are editable,
    // each through an UPDATE bound to :VALOR and the row's :COD. COD is read by the query but is
    // not a display column; key(row) returns it.
    ui::RowTableModel model{
        {ui::GridColumn::check("SEL", "", "S", "N").editable("update produtos set SEL=:VALOR where COD=:COD"),
         ui::GridColumn::text("NOME", "Nome"), ui::GridColumn::number("PRECO", "Preço", "#,##0.00"),
         ui::GridColumn::number("REMARCAR", "Novo", "#,##0.00")
             .editable("update produtos set REMARCAR=:VALOR where COD=:COD")}};
};

TEST_F(RowModel, HoldsTheRowsAndSearchesThemInMemory) {
    model.load(testDb(),
               "select COD, SEL, NOME, PRECO, REMARCAR from produtos where NOME like :P order by COD",
               {{"P", "%"}});
    ASSERT_EQ(model.rowCount(), 3);
    // Row 1 is 'arroz integral'; its PRECO of 1234.5 is shown in the #,##0.00 format with
    // Brazilian separators.
    EXPECT_EQ(model.index(1, 2).data().toString(), "1.234,50");
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole), Qt::Checked);
    // A NULL in the check column reads as unchecked, the same as 'N'.
    EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_EQ(model.findPrefix("NOME", "ARROZ I"), 1);
    // Both the column name and the searched text match regardless of case.
    EXPECT_EQ(model.findPrefix("nome", "fei"), 2);
    // findEqual needs the whole value, so 'arroz' matches 'ARROZ' on row 0 and not 'arroz
    // integral'.
    EXPECT_EQ(model.findEqual("NOME", "arroz"), 0);
    EXPECT_EQ(model.findPrefix("NOME", "X"), -1);
    EXPECT_EQ(model.rowOfKey(model.key(2)), 2);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
}

TEST_F(RowModel, EachEditIsOneUpdateOfThatRowsCod) {
    model.load(testDb(), "select COD, SEL, NOME, PRECO, REMARCAR from produtos order by COD");
    const int feijao = model.key(2);
    ASSERT_TRUE(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    // Number columns accept text in the display format; "1.050,25" is stored as 1050.25.
    ASSERT_TRUE(model.setData(model.index(2, 3), "1.050,25"));
    EXPECT_FALSE(model.setData(model.index(2, 3), "abc"));   // refused, nothing written
    EXPECT_FALSE(model.setData(model.index(2, 1), "OUTRO")); // not editable
    EXPECT_EQ(scalar(testDb(), "select SEL from produtos where COD=:C", {{"C", feijao}}).toString(), "S");
    EXPECT_DOUBLE_EQ(
        scalar(testDb(), "select REMARCAR from produtos where COD=:C", {{"C", feijao}}).toDouble(), 1050.25);
    // Checking FEIJAO stored 'S', so ARROZ and FEIJAO are now both selected.
    EXPECT_EQ(scalar(testDb(), "select count(*) from produtos where SEL='S'").toInt(), 2);
    // Only FEIJAO's REMARCAR changed; the refused "abc" wrote nothing.
    EXPECT_EQ(scalar(testDb(), "select count(*) from produtos where REMARCAR<>0").toInt(), 1);
    EXPECT_EQ(model.index(2, 3).data().toString(), "1.050,25");
}

} // namespace
