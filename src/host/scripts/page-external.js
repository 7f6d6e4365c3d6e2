// Put into the page's own world of every top document before its scripts run: the page's
// external object. Each call is one synchronous request to the program, which answers for
// this page alone (the token names it). Everything used is taken before the page's scripts
// can replace it, and arguments are sent without calling anything the page could hook, so
// that no page script sees the arguments a plug-in passes.
(function() {
  'use strict';
  if (window.__ondrelExternalReady) return;
  var define = Object.defineProperty;
  define(window, '__ondrelExternalReady', { value: true });
  var describe = Object.getOwnPropertyDescriptor;
  var apply = Reflect.apply;
  var XHR = XMLHttpRequest;
  var open = XHR.prototype.open;
  var send = XHR.prototype.send;
  var status = describe(XHR.prototype, 'status').get;
  var responseText = describe(XHR.prototype, 'responseText').get;
  var encode = encodeURIComponent;
  var parse = JSON.parse;
  var ErrorType = Error;
  var ProxyType = Proxy;
  var freeze = Object.freeze;
  var base = 'ondrel-external://%1/call?n=';
  var kMaxArguments = 8;
  var kMaxText = 65536;

  function failed() { return new ErrorType("Object doesn't support this property or method"); }

  function argument(index, value) {
    var kind = typeof value;
    var text;
    if (kind === 'string') {
      if (value.length > kMaxText) throw failed();
      text = 's' + value;
    } else if (kind === 'number') text = 'n' + value;
    else if (kind === 'boolean') text = value ? 'b1' : 'b0';
    else if (value === null || kind === 'undefined') text = 'z';
    else text = 'o';  // an object the program cannot take
    return '&a' + index + '=' + encode(text);
  }

  function call(name, args) {
    if (args.length > kMaxArguments) throw failed();
    var query = base + encode(name);
    for (var i = 0; i < args.length; ++i) query += argument(i, args[i]);
    var request = new XHR();
    var answer;
    try {
      apply(open, request, ['GET', query, false]);
      apply(send, request, []);
      if (apply(status, request, []) !== 200) throw failed();
      answer = parse(apply(responseText, request, []));
    } catch (e) {
      throw failed();
    }
    if (!answer || answer.ok !== true) throw failed();
    return answer.result;
  }

  // What the engine's own external object offered pages, kept doing nothing.
  var methods = Object.create(null);
  methods.AddSearchProvider = freeze(function() {});
  methods.IsSearchProviderInstalled = freeze(function() { return 0; });
  function method(name) {
    if (typeof name !== 'string') return undefined;
    if (!methods[name]) methods[name] = freeze(function() { return call(name, arguments); });
    return methods[name];
  }
  var external = new ProxyType(freeze(Object.create(null)), {
    get: function(target, name) { return method(name); },
    set: function() { return false; },
    defineProperty: function() { return false; },
    deleteProperty: function() { return false; },
    setPrototypeOf: function() { return false; },
    getOwnPropertyDescriptor: function() { return undefined; },
    has: function(target, name) { return typeof name === 'string'; }
  });
  define(window, 'external', { value: external, writable: false, enumerable: true, configurable: false });
})();
