/* glibc's extra names of a function: the page needs only the standard one (see scripts/web.sh). */
#define libm_alias_finite(from, to)
