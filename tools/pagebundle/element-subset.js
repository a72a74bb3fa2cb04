// Writes the part of Element UI that the editor pages use (scroll bar,
// switch and message toast) as one script for the pages, from the
// library's own CommonJS modules: each module wrapped in a function and
// required by number; "vue" is the page's global Vue. The whole library's
// script costs every page load far more than these three parts.
// Usage: node element-subset.js <node_modules folder> <output file>
'use strict';
const fs = require('fs');
const path = require('path');

const [nodeModules, output] = process.argv.slice(2);
const parts = {
  scrollbar: 'element-ui/lib/scrollbar',
  switch: 'element-ui/lib/switch',
  message: 'element-ui/lib/message'
};

const modules = []; // {file, code, deps: {name: index}}
const byFile = new Map();

function add(file) {
  if (byFile.has(file))
    return byFile.get(file);
  const index = modules.length;
  const module = { code: fs.readFileSync(file, 'utf8'), deps: {} };
  modules.push(module);
  byFile.set(file, index);
  const pattern = /require\((["'])([^"']+)\1\)/g;
  for (let m; (m = pattern.exec(module.code));) {
    const name = m[2];
    if (name !== 'vue' && !(name in module.deps))
      module.deps[name] = add(require.resolve(name, { paths: [path.dirname(file), nodeModules] }));
  }
  return index;
}

const entries = {};
for (const [key, name] of Object.entries(parts))
  entries[key] = add(require.resolve(name, { paths: [nodeModules] }));

const out = [];
out.push('/* Element UI (MIT licence): the scroll bar, switch and message parts. */');
out.push('(function (Vue) {');
out.push('var process = { env: { NODE_ENV: "production" } };');
out.push('var deps = ' + JSON.stringify(modules.map((m) => m.deps)) + ';');
out.push('var defs = [');
modules.forEach((m, i) => {
  out.push((i ? ',' : '') + 'function (module, exports, require) {\n' + m.code + '\n}');
});
out.push('];');
out.push('var cache = [];');
out.push('function load(i) {');
out.push('  if (cache[i]) return cache[i].exports;');
out.push('  var module = cache[i] = { exports: {} };');
out.push('  defs[i].call(module.exports, module, module.exports, function (name) {');
out.push('    return name === "vue" ? Vue : load(deps[i][name]);');
out.push('  });');
out.push('  return module.exports;');
out.push('}');
out.push('function part(i) { var m = load(i); return m && m.default ? m.default : m; }');
out.push('Vue.use(part(' + entries.scrollbar + '));');
out.push('Vue.use(part(' + entries.switch + '));');
out.push('Vue.prototype.$message = part(' + entries.message + ');');
out.push('})(window.Vue);');
fs.mkdirSync(path.dirname(output), { recursive: true });
fs.writeFileSync(output, out.join('\n') + '\n');
