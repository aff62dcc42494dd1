// The transfer function's sample sums in AVX2 registers, four lanes at a time. This file
// alone is built for AVX2 (without FMA, which would change the rounding) and is run only where
// the processor has it.
#include "analysis/otf_samples_kernel.h"

void otf_sample_sums_avx2(const otf_samples& samples, const otf_sum_rule& rule, const otf_phasors& phasors, double& re,
                          double& im) {
  otf_kernel::sums(samples, rule, phasors, re, im);
}

void otf_part_sums_avx2(const otf_part_samples& samples, const double* weight, const otf_sum_rule& rule,
                        const otf_phasors& phasors, double& re, double& im) {
  otf_kernel::part_sums(samples, weight, rule, phasors, re, im);
}
