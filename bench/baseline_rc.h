// Resource ids shared by the baseline's resource script and its code.
#ifndef LQ_BENCH_BASELINE_RC_H
#define LQ_BENCH_BASELINE_RC_H

#define IDD_BASELINE 100

#endif
