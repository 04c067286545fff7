// Sorts the particle vertices far to near on the graphics card. The vertex
// data come as one 32-bit word per texel of SORT_SOURCE, row by row; a pass
// writes them, reordered, into a target of the same shape. Pass "iStep"
// merges neighbouring sorted runs of 2^iStep vertices into runs twice as
// long: every output word finds the vertex that lands in its slot by a
// binary search over the two runs, so "iStepsToDo" passes sort "iDataSize"
// vertices. The key is the distance of the vertex's position (the three
// words from iKeyOffset) from the camera, the larger first; equal keys keep
// their order, and a distance that is not a number counts as the nearest.
// VDADD(0, POSITION2)
#include "../include/common.fxh"

int iDataSize = 0;
int iStepsToDo = 0;
int iStep = 0;
// Words per vertex, and the first word of the vertex's position.
int iStride = 1;
int iKeyOffset = 0;
texture SORT_SOURCE;
float fRenderPriority = 1000;

glsl {
    float SortWord(int nWord) {
        int nWidth = textureSize(SORT_SOURCE, 0).x;
        return texelFetch(SORT_SOURCE, ivec2(nWord % nWidth, nWord / nWidth), 0).r;
    }
    float SortKey(int nVertex) {
        int nWord = nVertex * iStride + iKeyOffset;
        vec3 p = vec3(SortWord(nWord), SortWord(nWord + 1), SortWord(nWord + 2));
        float d = length(p - vcCamPos);
        return isnan(d) ? -1.0 : d;
    }
    // Whether the vertex of the first run goes before the one of the second.
    bool FirstRunLeads(int nFirst, int nSecond) { return SortKey(nFirst) >= SortKey(nSecond); }
}

technique Default {
    pass P0 {
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        vertex {
            in vec2 POSITION;
            void main() { gl_Position = vec4(POSITION, 0.0, 1.0); }
        }
        fragment {
            out vec4 oWord;
            void main() {
                int nWidth = textureSize(SORT_SOURCE, 0).x;
                int nWord = int(gl_FragCoord.y) * nWidth + int(gl_FragCoord.x);
                int nVertex = nWord / iStride;
                if (nVertex >= iDataSize || iStep >= iStepsToDo) {
                    oWord = vec4(SortWord(nWord), 0.0, 0.0, 1.0);
                    return;
                }
                int nRun = 1 << iStep;
                int nBlock = nVertex / (2 * nRun) * (2 * nRun);
                int nFirst = clamp(iDataSize - nBlock, 0, nRun);
                int nSecond = clamp(iDataSize - nBlock - nRun, 0, nRun);
                int nSlot = nVertex - nBlock;
                // How many of the slots before this one the first run fills.
                int lo = max(0, nSlot - nSecond);
                int hi = min(nSlot, nFirst);
                while (lo < hi) {
                    int a = (lo + hi) / 2;
                    int b = nSlot - a;
                    if (b > 0 && FirstRunLeads(nBlock + a, nBlock + nRun + b - 1))
                        lo = a + 1;
                    else
                        hi = a;
                }
                int a = lo;
                int b = nSlot - lo;
                bool bFirst = a < nFirst && (b >= nSecond || FirstRunLeads(nBlock + a, nBlock + nRun + b));
                int nSource = bFirst ? nBlock + a : nBlock + nRun + b;
                oWord = vec4(SortWord(nSource * iStride + nWord % iStride), 0.0, 0.0, 1.0);
            }
        }
    }
}
