#pragma once

// A script for the live editor page: reports every paragraph added to the
// transcript through the bridge with its index, once it is in the document
// ("appended") and again once it is laid out ("laidout"; reading its
// position makes the engine lay the page out). The script's value is true.
inline const char kParagraphObserver[] = R"((function () {
  new MutationObserver(function (records) {
    records.forEach(function (r) {
      Array.prototype.forEach.call(r.addedNodes, function (n) {
        var t = n.querySelector && n.querySelector('.content-text');
        if (!t) return;
        var id = t.getAttribute('data-id');
        webobj.jsMessage('appended', id);
        if (t.getBoundingClientRect().height >= 0) webobj.jsMessage('laidout', id);
      });
    });
  }).observe(document.querySelector('.main-content'), { childList: true, subtree: true });
  return true;
})())";
