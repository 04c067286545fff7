// Stream output: one pass captures its own outputs, one names an output
// that does not exist (its technique cannot run) and one names none.
float2 vShift = {1, 0};
technique Capture { pass { StreamOut = "vPlaced; vExtra"; ColorWriteEnable = 0;
    vertex { in vec2 POSITION; out vec2 vPlaced; out float vExtra;
        void main() { vPlaced = POSITION + vShift; vExtra = 1.0; gl_Position = vec4(POSITION, 0.5, 1.0); } }
    fragment { out vec4 c; void main() { c = vec4(1.0); } } } }
technique Missing { pass { StreamOut = "vNowhere";
    vertex { in vec2 POSITION; void main() { gl_Position = vec4(POSITION, 0.5, 1.0); } }
    fragment { out vec4 c; void main() { c = vec4(1.0); } } } }
technique Empty { pass { StreamOut = " ; ,";
    vertex { in vec2 POSITION; void main() { gl_Position = vec4(POSITION, 0.5, 1.0); } }
    fragment { out vec4 c; void main() { c = vec4(1.0); } } } }
