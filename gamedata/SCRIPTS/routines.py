"""Routines the engine calls by name.

execGui(name) runs a page script: a file of the script folders that builds
a screen's widgets through _hud and hands them to the engine.
"""
import os
import sys


def _scriptFolders():
    here = os.path.dirname(os.path.abspath(__file__))
    folders = [here]
    for folder in sys.path:
        if isinstance(folder, str) and folder and folder not in folders:
            folders.append(folder)
    return folders


def _findPage(name):
    for folder in _scriptFolders():
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            return path
    return None


def execGui(name):
    """Runs the page script of that file name in a namespace of its own and
    returns the namespace. Only a bare file name is taken: a page script is
    looked for in the script folders and never outside them."""
    if not isinstance(name, str) or '\0' in name or name in ('', '.', '..') or os.path.basename(name) != name \
            or (os.altsep and os.altsep in name) or '\\' in name:
        raise ValueError('execGui takes the file name of a page script, not %r' % (name,))
    path = _findPage(name)
    if path is None:
        raise IOError("page script '%s' is not in the script folders" % name)
    with open(path) as source:
        code = compile(source.read(), path, 'exec')
    namespace = {'__name__': os.path.splitext(name)[0], '__file__': path, '__builtins__': __builtins__}
    exec(code, namespace)
    return namespace
