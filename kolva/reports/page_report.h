#pragma once
#include "kolva/platform/report/report_model.h"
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

} // namespace kolva::reports
