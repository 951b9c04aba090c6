// SPDX-License-Identifier: GPL-3.0-or-later
// The printer on Qt Print Support: a QPrinter that the print dialog edits, its capabilities, and
// each job's PDF document (see PrintJob). User-interface thread only.
#pragma once

#include "platform/vcl/Printers.h"
#include "platform/vcl/WidgetSet.h"
#include "platform/vcl/qt/PageDeviceContext.h"

#include <QPrinter>

namespace vcl::qt {

class QtPrinter final : public WSPrinter {
public:
    QtPrinter();

    bool landscape() const override;
    void setLandscape(bool landscape) override;
    win::DeviceContext& deviceContext() override { return m_capabilities; }
    std::unique_ptr<WSPrintJob> startJob(const std::string& title) override;

    QPrinter& printer() { return m_printer; }

private:
    QPrinter m_printer{QPrinter::HighResolution};
    PageDeviceContext m_capabilities{m_printer};
};

// The QPrinter behind the printer object, for the print dialog and for tests that choose where
// a job goes.
QPrinter& qprinterOf(const TPrinter& printer);

} // namespace vcl::qt
