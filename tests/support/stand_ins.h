#pragma once
#include "kolva/platform/ui/form.h"

namespace kolva::test {

// Stands for the sale screen, which the main window finds by its class name: its entries are
// enabled only while a window of that name exists.
class TfrmPDV : public ui::Form {
    Q_OBJECT
};

} // namespace kolva::test
