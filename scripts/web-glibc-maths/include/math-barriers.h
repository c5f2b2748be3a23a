/* glibc's barriers against the compiler moving or dropping a floating-point operation. */
#define math_opt_barrier(x) ({ __typeof(x) b_ = (x); __asm__("" : "+r"(b_)); b_; })
#define math_force_eval(x) ({ __typeof(x) b_ = (x); __asm__ __volatile__("" : : "r"(b_)); })
