// How a print set-up lays out its pages, for a print into a PDF file and for a printer or a
// print dialog alike, so that a page set up once comes out the same on either.
// Nothing outside Shared/Platform includes this.
#pragma once

#include "Platform/CommonDialogs.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

namespace platform::detail {

// The set-up keeps its margins in hundredths of a millimetre.
inline QPageLayout page_layout(const PrintSetup& setup, const QPageSize& paper) {
  const QMarginsF mm(setup.margins.left / 100.0, setup.margins.top / 100.0, setup.margins.right / 100.0,
                     setup.margins.bottom / 100.0);
  return QPageLayout(paper,
                     setup.orientation == Orientation::landscape ? QPageLayout::Landscape : QPageLayout::Portrait, mm,
                     QPageLayout::Millimeter);
}

}  // namespace platform::detail
