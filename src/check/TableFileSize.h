// An estimate of how much of the table file a replace option writes, for the
// checker's warning about combines that make very many tables.
#pragma once

#include <cstdint>

class CReplaceOption;

/// Returns about how many bytes the tables of `option` take in the table
/// file: each table's comment lines, record line and empty line.
/// REQUIRES: `option` completed.
double EstimateTableFileBytes(const CReplaceOption& option, bool verbose);
