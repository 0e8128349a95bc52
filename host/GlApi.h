/*
 * Keeps one table of OpenGL functions and expands it three ways, so the declarations here and the
 * definitions and lookups in the source file cannot drift apart. Each row becomes a function
 * pointer in host::gl, shared by the whole program and called like the function itself, as in
 * gl::Clear(mask). The pointers start out null, so Load has to succeed, with an OpenGL context
 * current, before drawing code calls through them. Load writes plain globals without locking, so
 * it must finish before another thread uses them.
 */
#pragma once
// The OpenGL 3.3 core entry points the renderer uses, loaded from the current context at run time
// (Mesa's software renderer serves machines without a GPU).
#include <GL/glcorearb.h>

namespace host::gl {

// X is a macro applied to each row: the pointer type from glcorearb.h, the name used in host::gl,
// and the OpenGL symbol, which Load turns into the string it looks up. Adding a function takes one
// row here and nothing else. Every row is mandatory, because a single null lookup makes Load
// return false, so a function the program can do without does not fit this table. The type must
// match the symbol: Load casts with reinterpret_cast, and the compiler will not notice a wrong
// pairing. Keep the backslash on every row but the last, and put no // comment between rows, since
// it would swallow the rest.
#define TW_GL_FUNCTIONS(X)                                                                  \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                                           \
    X(PFNGLGETERRORPROC, GetError, glGetError)                                              \
    X(PFNGLENABLEPROC, Enable, glEnable)                                                    \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                                 \
    X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                              \
    X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace)                                           \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)                                              \
    X(PFNGLSCISSORPROC, Scissor, glScissor)                                                 \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                                        \
    X(PFNGLCLEARDEPTHPROC, ClearDepth, glClearDepth)                                        \
    X(PFNGLCLEARPROC, Clear, glClear)                                                       \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)                   \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                                           \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                                           \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                                        \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                                     \
    X(PFNGLFINISHPROC, Finish, glFinish)                                                    \
    X(PFNGLFLUSHPROC, Flush, glFlush)                                                       \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                                  \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                                  \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                               \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                                     \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)                      \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                                  \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                               \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                                  \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation)                \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                                     \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                               \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                                        \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)                \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)                      \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, glUniform4fv)                                        \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv, glUniform3fv)                                        \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                           \
    X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                                           \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)                         \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)                         \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)                \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                                        \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                                        \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                                        \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)             \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                                  \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                                     \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                                     \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                                        \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, glTexSubImage2D)                               \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                               \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                            \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                               \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, glVertexAttribDivisor)             \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, glDrawElementsInstanced)       \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)                         \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)                         \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, glFramebufferTexture2D)          \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus)    \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)                \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer, glDrawBuffer)                                        \
    X(PFNGLREADBUFFERPROC, ReadBuffer, glReadBuffer)                                        \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset, glPolygonOffset)                               \
    X(PFNGLCOLORMASKPROC, ColorMask, glColorMask)                                           \
    X(PFNGLUNIFORM2FVPROC, Uniform2fv, glUniform2fv)                                        \
    X(PFNGLFENCESYNCPROC, FenceSync, glFenceSync)                                           \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync, glClientWaitSync)                            \
    X(PFNGLDELETESYNCPROC, DeleteSync, glDeleteSync)

// The extern matters because this header can be included by several source files: it only
// announces the pointer, while GlApi.cpp holds the single definition. Without it each including
// file would define its own copy and the link would fail on duplicates. The symbol parameter is
// unused here but has to stay, since the table passes three arguments to whichever macro it is
// given.
#define TW_GL_DECLARE(type, name, symbol) extern type name;
// The first row expands to "extern PFNGLGETSTRINGPROC GetString;". Each row brings its own
// semicolon, so none follows the call. The expansion has to stand inside the namespace, which
// keeps short names such as Clear, Enable and Finish out of the global scope and matches where
// GlApi.cpp defines them. The helper macro is dropped right afterwards, but TW_GL_FUNCTIONS stays
// defined because GlApi.cpp expands it twice more, once to define the pointers and once to load
// them.
TW_GL_FUNCTIONS(TW_GL_DECLARE)
#undef TW_GL_DECLARE

/// Resolves every entry point through `getProc` (SDL_GL_GetProcAddress); false, with the first
/// missing name in `missing`, when the context lacks one.
bool Load(void* (*getProc)(const char*), const char** missing);

}  // namespace host::gl
