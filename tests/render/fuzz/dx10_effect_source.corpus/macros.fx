#define A B B
#define B C C
#if defined(A) && (A - 1) >= 0
#include "fuzz.fx"
#include "fixed"
#elif 1
float4 x[2] : S < string a = "b"; > = {{1,2},{3}};
technique T { pass { CullMode = None; vertex { void main() {} } fragment { void main() {} } } }
#endif
