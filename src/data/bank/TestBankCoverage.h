// The norm bands a test needs: one for every factor and total score a subject can reach.
#pragma once

#include "TestBankSource.h"

// For every subject the test admits (each sex, each age where a factor or norm row starts or
// ends), the range of each factor score and of the total as the runner looks them up (after
// the test's conversion, or the average where the rule reads it) must be covered by that
// name's bands without a gap; otherwise the page shows a bare "得分" instead of an
// interpretation. A gap is an error at the factor's line (the [test] line for the total); a
// name without any band for that subject is taken as left open on purpose and is a warning.
void checkNormCoverage(const SourceTest& test, const BankSource& tables, BankSource& source);
