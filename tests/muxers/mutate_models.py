#!/usr/bin/env python3
"""Changes each named constant of the container models on its own (doubled,
or 1 where it is 0), rebuilds, runs the models' fast tests (core_tests) and
the real-muxer check on the files of its last run (--replay), and prints
which caught each change: a constant that none catches is held by no test.

usage: mutate_models.py SOURCE_DIR BUILD_DIR MUXER_WORK_DIR [NAME...]
SOURCE_DIR is copied into BUILD_DIR/src and built in BUILD_DIR/build;
MUXER_WORK_DIR holds the muxer check's cases.json; NAMEs (NAME, or
RECORD.field for a muxer's record) limit the changes to those."""
import os
import re
import shutil
import subprocess
import sys

# "static const double NAME = EXPR;", ".field = EXPR," of the muxers'
# records, and the tables "NAME[] = {...};" (every number of one at once).
SCALAR = re.compile(r'(static const (?:double|int) ([A-Z0-9_]+) = )([^;]+)(;)', re.S)
FIELD = re.compile(r'(\n\s+\.([a-zA-Z]+) = )([^,\n}]+)([,}])')
TABLE = re.compile(r'(static const double ([A-Z0-9_]+)\[\] = \{)([^}]*)(\};)', re.S)
NUMBER = re.compile(r'(?<![\w.])(\d[\d.]*(?:\s*[-+*/]\s*\d[\d.]*)*)')
# Fields that are no numbers: pointers and switches.
NOT_NUMBERS = {'videoTrackBytes', 'audioTrackBytes', 'storage', 'startsWithHeldPacket', 'laces',
               'statistics', 'repeatsParameterSets', 'chapters', 'uidIsNumber', 'ends'}
TARGETS = ['core_tests', 'container_predict']


def changed(expr):
    return f'(({expr}) == 0 ? 1 : ({expr}) * 2)'


def failed_tests(output):
    return sorted(set(re.findall(r'\[  FAILED  \] (\S+)', output)))


class Tree:
    def __init__(self, source, build, work):
        self.src, self.build, self.work = os.path.join(build, 'src'), os.path.join(build, 'build'), work
        files = subprocess.run(['git', '-C', source, 'ls-files'], capture_output=True, text=True,
                               check=True).stdout.split()
        shutil.rmtree(self.src, ignore_errors=True)
        for f in files:
            os.makedirs(os.path.dirname(os.path.join(self.src, f)), exist_ok=True)
            # A fresh time: make must not take the last run's objects for newer.
            shutil.copy(os.path.join(source, f), os.path.join(self.src, f))
        self.models = sorted(f for f in files if f.startswith('core/containers/') and f.endswith('.cpp'))
        subprocess.run(['cmake', '-S', self.src, '-B', self.build, '-DCMAKE_BUILD_TYPE=Release',
                        '-DONDREL_BUILD_TESTS=ON'], check=True, capture_output=True)

    def catches(self):
        """The tests that fail, or None when the tree does not build."""
        if subprocess.run(['cmake', '--build', self.build, '-j8', '--target', *TARGETS],
                          capture_output=True).returncode:
            return None
        caught = []
        run = subprocess.run([os.path.join(self.build, 'core_tests'), '--gtest_brief=1'],
                             capture_output=True, text=True)
        if run.returncode:
            caught.append('core_tests: ' + ', '.join(failed_tests(run.stdout)))
        run = subprocess.run(['python3', os.path.join(self.src, 'tests/muxers/muxer_check.py'),
                              os.path.join(self.build, 'container_predict'), self.work, '--replay'],
                             capture_output=True, text=True)
        if run.returncode:
            table = run.stdout.split('mean |error| of a part')[-1].splitlines()
            what = (['a file missed'] if 'MISS' in run.stdout else []) + \
                   ['part ' + line.split()[0] for line in table if '!' in line]
            caught.append('muxer_check: ' + (', '.join(what) or 'the total'))
        return caught


def sites(text):
    for regex in (SCALAR, FIELD, TABLE):
        for m in regex.finditer(text):
            name = m.group(2)
            if regex is FIELD:
                if name in NOT_NUMBERS:
                    continue
                name = re.findall(r'const \w+ (\w+) = \{', text[:m.start()])[-1] + '.' + name
            if regex is TABLE:
                new = NUMBER.sub(lambda c: changed(c.group(1)), m.group(3))
            else:
                new = changed(m.group(3).strip())
            yield name, text[:m.start(3)] + new + text[m.end(3):]


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    tree = Tree(*sys.argv[1:4])
    only = set(sys.argv[4:])
    unchanged = tree.catches()
    if unchanged != []:
        print(f'the unchanged tree fails: {unchanged}')
        return 1
    missed = 0
    for model in tree.models:
        path = os.path.join(tree.src, model)
        with open(path) as f:
            text = f.read()
        for name, mutant in sites(text):
            if only and name not in only:
                continue
            with open(path, 'w') as f:
                f.write(mutant)
            caught = tree.catches()
            missed += caught == []
            verdict = 'does not build' if caught is None else '; '.join(caught) or 'NOT CAUGHT'
            print(f'{os.path.basename(model):22} {name:36} {verdict}', flush=True)
            with open(path, 'w') as f:
                f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
