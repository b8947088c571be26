/*
 * Builds a report layout of every band kind over three in-memory tables, for report tests. The
 * tables are owned by unique_ptr members while the sections hold raw pointers to them, so the
 * fixture must outlive any use of `report`. Sections follow in order: products grouped by
 * CATEGORIA, payments, and the payments layout again over a table with no rows.
 */
#pragma once
#include "kolva/platform/report/report_model.h"
#include <memory>

// A small report of every band kind: a title, page heads and footer, products in three
// category groups kept together (one long enough to start a page), a memo that stretches,
// sums, two chained sub-reports (payments, and one without rows) and a report summary.
namespace kolva::test {

struct ReportFixture {
    std::unique_ptr<report::TableData> products;
    std::unique_ptr<report::TableData> payments;
    // Same columns as `payments`, but never given a row.
    std::unique_ptr<report::TableData> nothing;
    report::Report report;

    // The product detail band's height; static, so a test can read it without building a fixture.
    static constexpr double DetailHeight = 14;
    // Index from 0 of the Suco de Maçã row, the only row with a non-empty OBS, a text meant to
    // stretch the memo.
    static constexpr int LongMemoRow = 1;

    // `groupBRows` sets how many MERCEARIA rows there are; `empty` builds the same layout over
    // tables with no rows at all.
    explicit ReportFixture(int groupBRows = 40, bool empty = false);
};

inline ReportFixture::ReportFixture(int groupBRows, bool empty) {
    using namespace report;
    products = std::make_unique<TableData>(QStringList{"CATEGORIA", "PRODUTO", "QUANT", "VALOR", "OBS"});
    payments = std::make_unique<TableData>(QStringList{"FORMA", "VALOR"});
    nothing = std::make_unique<TableData>(QStringList{"FORMA", "VALOR"});
    if (!empty) {
        // Each category's rows are added one after another, so each category forms one unbroken
        // run for the CATEGORIA group; VALOR adds to 16.75 in BEBIDAS and 1.5 in PADARIA.
        products->addRow({"BEBIDAS", "Água Mineral", 2.0, 5.5, ""});
        products->addRow({"BEBIDAS", "Suco de Maçã", 1.0, 7.25,
                          "Observação longa que ocupa várias linhas porque o texto não cabe na largura do "
                          "campo de observações e precisa quebrar em mais de uma linha no relatório."});
        products->addRow({"BEBIDAS", "Café", 3.0, 4.0, ""});
        // Names are padded to three digits: i = 0 gives "Item 001" and, with the default 40 rows,
        // the last is "Item 040"; VALOR then adds to 400 in this group.
        for (int i = 0; i < groupBRows; ++i)
            products->addRow(
                {"MERCEARIA", QStringLiteral("Item %1").arg(i + 1, 3, 10, QLatin1Char('0')), 1.0, 10.0, ""});
        products->addRow({"PADARIA", "Pão Francês", 10.0, 0.5, ""});
        products->addRow({"PADARIA", "Pão D'Água", 4.0, 1.0, ""});
        // VALOR adds to 159.5 over both payments.
        payments->addRow({"Dinheiro", 100.0});
        payments->addRow({"Cartão", 59.5});
    }
    Report& r = report;
    // Fixed, so the print-date items give the same text on every run.
    r.printedAt = QDateTime(QDate(2017, 8, 31), QTime(18, 45));
    r.title.height = 50;
    r.title.items = {Item::frame({0, 0, 576, 46}),
                     Item::label({10, 8, 300, 20}, "Relatório de Teste", {16, true}),
                     Item::printDate({380, 8, 190, 14}, "dd/mm/yyyy - hh:mm")};
    r.pageHeader.height = 18;
    r.pageHeader.items = {Item::label({0, 2, 200, 14}, "Produto", {9, true}),
                          Item::label({260, 2, 80, 14}, "Quant", {9, true}, Qt::AlignRight),
                          Item::label({360, 2, 100, 14}, "Valor", {9, true}, Qt::AlignRight),
                          Item::hline(0, 17, 576)};
    r.pageFooter.height = 16;
    r.pageFooter.items = {Item::printDate({0, 2, 300, 12}, "dd/mm/yyyy hh:mm", {7})};

    // Copied into `sections` by push_back, so changes made to this local afterwards would not
    // reach the report.
    Section products_;
    products_.data = products.get();
    products_.detail.height = DetailHeight;
    products_.detail.items = {Item::field({0, 0, 200, 12}, "PRODUTO"),
                              Item::field({260, 0, 80, 12}, "QUANT", "#,##0.00", {}, Qt::AlignRight),
                              Item::field({360, 0, 100, 12}, "VALOR", "R$ #,##0.00", {}, Qt::AlignRight),
                              Item::memo({470, 0, 100, 12}, "OBS", {7})};
    Group byCategory;
    byCategory.column = "CATEGORIA";
    byCategory.header.height = 16;
    byCategory.header.items = {Item::field({0, 2, 200, 12}, "CATEGORIA", {}, {9, true})};
    byCategory.footer.height = 18;
    byCategory.footer.items = {Item::label({0, 2, 100, 12}, "Total", {9, true}),
                               Item::sum({260, 2, 80, 12}, "QUANT", "#,##0.00"),
                               Item::sum({360, 2, 100, 12}, "VALOR", "#,##0.00")};
    products_.groups.push_back(byCategory);
    products_.summary.height = 18;
    products_.summary.items = {Item::label({0, 2, 100, 12}, "Total Geral:", {9, true}),
                               Item::sum({360, 2, 100, 12}, "VALOR", "#,##0.00")};
    r.sections.push_back(products_);

    Section pay;
    pay.data = payments.get();
    pay.title.height = 20;
    pay.title.items = {Item::label({0, 4, 200, 14}, "Pagamentos", {10, true, true})};
    pay.head.height = 14;
    pay.head.items = {Item::label({0, 0, 200, 12}, "Forma"),
                      Item::label({360, 0, 100, 12}, "Valor", {}, Qt::AlignRight)};
    pay.detail.height = 14;
    pay.detail.items = {Item::field({0, 0, 200, 12}, "FORMA"),
                        Item::field({360, 0, 100, 12}, "VALOR", "#,##0.00", {}, Qt::AlignRight)};
    pay.summary.height = 16;
    pay.summary.items = {Item::sum({360, 2, 100, 12}, "VALOR", "#,##0.00")};
    r.sections.push_back(pay);

    // Copies every band of `pay`, title height included; only the table and the title label
    // change.
    Section none = pay;
    none.data = nothing.get();
    none.title.items = {Item::label({0, 4, 200, 14}, "Sangrias", {10, true, true})};
    r.sections.push_back(none);

    r.summary.height = 20;
    r.summary.items = {Item::label({0, 4, 150, 12}, "Total do relatório:"),
                       Item::sum({360, 4, 100, 12}, "VALOR", "R$ #,##0.00")};
}

} // namespace kolva::test
