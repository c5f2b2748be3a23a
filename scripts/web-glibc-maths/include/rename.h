/* glibc's internal names, kept apart from the C library's own. */
#define __math_oflowf holdfast_glibc_math_oflowf
#define __math_uflowf holdfast_glibc_math_uflowf
#define __math_may_uflowf holdfast_glibc_math_may_uflowf
#define __math_divzerof holdfast_glibc_math_divzerof
#define __math_invalidf holdfast_glibc_math_invalidf
/* The files that define these tables and those that read them must both see the renames, or the
   link finds no match. */
#define __exp2f_data holdfast_glibc_exp2f_data
#define __log2f_data holdfast_glibc_log2f_data
#define __logf_data holdfast_glibc_logf_data
#define __powf_log2_data holdfast_glibc_powf_log2_data
#define __sincosf_table holdfast_glibc_sincosf_table
#define __inv_pio4 holdfast_glibc_inv_pio4
/* Must take effect before math_private.h declares this function, or calls would use a name with no
   prototype. */
#define __kernel_tanf holdfast_glibc_kernel_tanf
