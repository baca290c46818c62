// Installs the page's service worker and offers a new version of the game between days: a notice
// on the menu that reloads the page on the player's tap, never by itself and never during a day.
(function () {
  if (!('serviceWorker' in navigator)) return;
  var notice = document.getElementById('update');
  var waiting = null;
  var asked = false;

  // The game is between days while its main menu shows: everything is saved, nothing is lost.
  function betweenDays() {
    return typeof Module !== 'undefined' && typeof Module._hd_between_days === 'function' && Module._hd_between_days() === 1;
  }
  function refresh() {
    var show = waiting !== null && !asked && betweenDays();
    if (notice.hidden === show) notice.hidden = !show;
  }
  setInterval(refresh, 400);

  function offer(worker) {
    waiting = worker;
    worker.addEventListener('statechange', function () {
      if (worker.state === 'redundant' && waiting === worker) waiting = null;
    });
    refresh();
  }

  notice.addEventListener('click', function () {
    if (!waiting || !betweenDays()) return;
    asked = true;
    notice.hidden = true;
    waiting.postMessage('update');
  });
  // The first install takes the page over too; only a version the player asked for reloads it.
  navigator.serviceWorker.addEventListener('controllerchange', function () {
    if (asked) window.location.reload();
  });

  // After the page has loaded, so keeping the files never slows the game's first start.
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').then(watch, function (e) {
      console.log('holdout: the page will need the network on every visit: ' + e.message);
    });
  });

  function watch(reg) {
    if (reg.waiting && navigator.serviceWorker.controller) offer(reg.waiting);
    reg.addEventListener('updatefound', function () {
      var worker = reg.installing;
      if (!worker) return;
      worker.addEventListener('statechange', function () {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
      });
    });
    // A page left open on a phone looks for a new version when the player comes back to it.
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'visible') reg.update().catch(function () {});
    });
  }
})();
