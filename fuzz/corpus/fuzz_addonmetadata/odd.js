// ==Add-on==
// @name x
// @match <all_urls>
// @match http://*
// @id {zz}
// ==/Add-on==
