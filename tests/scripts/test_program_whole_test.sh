#!/usr/bin/env bash
# scripts/test-program-whole against stand-in test programs: each prints what a GoogleTest
# program prints in one situation and ends as it would. The runner passes only a program whose
# cases all pass together, and says of a failed case whether it fails alone too.
set -uo pipefail
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# stand_in <name> <body>: a program whose body sees "$alone" set when run with a filter.
stand_in() {
  printf '#!/usr/bin/env bash\nalone=""\n[[ "${1:-}" == --gtest_filter=* ]] && alone=1\n%s\n' "$2" >"$work/$1"
  chmod +x "$work/$1"
}
closing='echo "[==========] 2 tests from 1 test suite ran. (5 ms total)"'
failed='echo "[  FAILED  ] suite.second (3 ms)"'

stand_in all_pass "$closing; echo '[  PASSED  ] 2 tests.'; exit 0"
stand_in fails_only_after_others "if [[ -n \$alone ]]; then echo '[  PASSED  ] 1 test.'; exit 0; fi; $failed; $closing; $failed; exit 1"
stand_in fails_alone_too "$failed; $closing; $failed; exit 1"
stand_in sanitizer_stops_the_run "echo 'SUMMARY: AddressSanitizer: heap-use-after-free'; exit 1"
stand_in leak_at_exit "$closing; echo 'SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).'; exit 23"
stand_in undefined_behaviour_after_a_failed_case "if [[ -n \$alone ]]; then exit 0; fi; $failed; $closing; $failed; echo 'SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior'; exit 1"
stand_in another_status_after_a_failed_case "if [[ -n \$alone ]]; then exit 0; fi; $failed; $closing; $failed; exit 2"
stand_in killed_by_a_signal "kill -SEGV \$\$"
stand_in status_1_without_a_failed_case "$closing; exit 1"

errors=0
while read -r program expected; do
  "$runner" "$work/$program" >"$work/out" 2>&1
  status=$?
  if [[ $expected == pass && $status -ne 0 || $expected == fail && $status -eq 0 ]]; then
    echo "$program: expected $expected, runner ended with $status"
    cat "$work/out"
    errors=$((errors + 1))
  fi
done
# A case that passes alone is named as state left behind by an earlier case.
"$runner" "$work/fails_only_after_others" >"$work/out" 2>&1
if ! grep -q 'suite.second passes alone' "$work/out"; then
  echo "fails_only_after_others: the runner did not say the case passes alone"
  cat "$work/out"
  errors=$((errors + 1))
fi <<'TABLE'
all_pass pass
fails_only_after_others fail
fails_alone_too fail
sanitizer_stops_the_run fail
leak_at_exit fail
undefined_behaviour_after_a_failed_case fail
another_status_after_a_failed_case fail
killed_by_a_signal fail
status_1_without_a_failed_case fail
TABLE
exit $((errors > 0))
