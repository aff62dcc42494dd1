// The transfer function's sample sums for processors without AVX2, two lanes at a time in the
// baseline instruction set's registers.
#include "analysis/otf_samples_kernel.h"

void otf_sample_sums_baseline(const otf_samples& samples, const otf_sum_rule& rule, const otf_phasors& phasors,
                              double& re, double& im) {
  otf_kernel::sums(samples, rule, phasors, re, im);
}

void otf_part_sums_baseline(const otf_part_samples& samples, const double* weight, const otf_sum_rule& rule,
                            const otf_phasors& phasors, double& re, double& im) {
  otf_kernel::part_sums(samples, weight, rule, phasors, re, im);
}
