#pragma once
#include "kolva/platform/report/report_model.h"
#include <initializer_list>
#include <memory>
#include <vector>

namespace kolva::reports {

// A page report with the data it reads (kept alive for as long as it is shown or written).
struct PageReport {
    report::Report report;
    std::vector<std::unique_ptr<report::DataSource>> sources;
    template <typename T> T* own(std::unique_ptr<T> source) {
        T* raw = source.get();
        sources.push_back(std::move(source));
        return raw;
    }
};

// A listing's column on a Letter page: its head in the page header, its field in the detail band.
struct ListColumn {
    double x, w;
    const char* head;
    const char* column;
    const char* format;
    Qt::Alignment align;
};

// The listing of `rows`: the heads in bold on an 18-point page header ruled under them, one field
// of each column in a 14-point detail band (a text longer than its column wraps and the row grows).
report::Section listColumns(report::Report& r, const report::DataSource* rows,
                            std::initializer_list<ListColumn> cols);

// The page footer "Relatório emitido em: " and the print date, in 7 points.
void footerEmitido(report::Report& r);

} // namespace kolva::reports
