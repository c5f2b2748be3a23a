/* Float evaluation is exact to its type in WebAssembly: nothing to narrow. */
#define math_narrow_eval(x) (x)
