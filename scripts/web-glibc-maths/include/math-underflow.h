/* glibc raises the underflow flag for tiny results here; the page reads no floating-point flags. */
#define math_check_force_underflow(x) ((void)0)
#define math_check_force_underflow_nonneg(x) ((void)0)
